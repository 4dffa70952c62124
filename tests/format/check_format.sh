#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as the repository's .clang-format
# lays it out. Another major version of clang-format lays out differently,
# so the version is checked first.
# Usage: check_format.sh SOURCE_DIR
set -euo pipefail
root=$1
want_major=14

if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing: run scripts/ensure-deps.sh test" >&2
  exit 1
fi
version=$(clang-format --version)
major=$(sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p' <<<"$version")
if [[ "$major" != "$want_major" ]]; then
  echo "clang-format $want_major is needed to check the layout; found: $version" >&2
  exit 1
fi

cd "$root"
mapfile -t files < <(find src tests bench -name build -prune -o \
                       \( -name '*.cpp' -o -name '*.hpp' \) -print | sort)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no C++ files found under $root" >&2
  exit 1
fi
# Checked a few files a process, on every core: one at a time took most
# of a test run's wall time.
jobs=${TESSARIN_TEST_JOBS:-$(nproc)}
report=$(printf '%s\0' "${files[@]}" |
           xargs -0 -n 8 -P "$jobs" clang-format --dry-run --Werror 2>&1 || true)
mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format.*/\1/p' <<<"$report" |
                     sort -u)
for f in "${bad[@]}"; do
  echo "not formatted: $f (run: clang-format -i $f)"
done
if [[ ${#bad[@]} -eq 0 && -n "$report" ]]; then
  # clang-format failed otherwise than on the layout: show why.
  echo "$report" >&2
  exit 1
fi
[[ ${#bad[@]} -eq 0 ]]
