#!/usr/bin/env bash
# make coverage: a build with gcc's coverage counters, the whole suite, then
# gcovr's tables of src/ (lines, then branches; without throw and
# unreachable branches) and its summary lines.
# Usage: coverage.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
build=build/coverage

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs"
find "$build" -name '*.gcda' -delete

# Programs that the tests run as other users cannot write beside the
# objects; each writes under a folder of its own in here (see
# tests/support/child_setup.cpp), which any user can reach.
others=$(mktemp -d /tmp/tessarin-coverage.XXXXXX)
trap 'rm -rf "$others"' EXIT
chmod 1777 "$others"

status=0
TESSARIN_COVERAGE_OTHER_USERS=$others TESSARIN_TEST_JOBS=$jobs \
  ctest --preset coverage -j "$jobs" || status=$?

# Their counts are added to the build's own, so that one tree holds them
# all and every report from it leaves out the same branches.
objects=$(cd "$build" && pwd)
merged=0
for tree in "$others"/uid-*; do
  [[ -d "$tree$objects" ]] || continue
  gcov-tool merge "$tree$objects" "$objects" -o "$objects"
  merged=$((merged + 1))
done
echo "Counts merged from programs run as other users: $merged user(s)"
data=$build/coverage.json
# Each report leaves out the same branches.
kept=(-r . --exclude-throw-branches --exclude-unreachable-branches)
# Sources built a second time (under a folder "__" of a target's objects)
# are read one build at a time, and added to their own build's counts.
gcovr "${kept[@]}" --filter 'src/' --exclude-directories '.*/__(/.*)?$' --json "$data" "$build"
copies=()
while IFS= read -r -d '' again; do
  copies+=("$again.json")
  gcovr "${kept[@]}" --filter 'src/' --json "$again.json" "$again"
done < <(find "$build" -type d -name __ -prune -print0)
python3 scripts/coverage_copies.py "$data" "${copies[@]}"
echo
gcovr "${kept[@]}" -a "$data" --sort-percentage
echo
gcovr "${kept[@]}" -a "$data" --branches --sort-percentage
echo
# The summary comes with a report that gcovr writes by replacing the file
# it names: never a device such as /dev/null, which it would replace too.
gcovr "${kept[@]}" -a "$data" --print-summary --output "$build/coverage.txt"
if [[ $status -ne 0 ]]; then
  echo "Some tests failed (ctest status $status): the figures above miss their runs." >&2
fi
exit $status
