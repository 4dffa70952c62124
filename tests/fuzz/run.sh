#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build/fuzz, apart from the g++
# builds) and runs each one for a bounded time, all at once, starting from
# the corpus kept in tests/fuzz/corpus/<target>/.
#
# Usage: run.sh quick|long
#   quick  20 s a target: part of `make test`
#   long   10 min a target: `make fuzz`
# FUZZ_SECONDS overrides the time a target; TESSARIN_FUZZ_BUILD the build
# folder; TESSARIN_TEST_JOBS the jobs of the build (`make test JOBS=N` sets
# it; all cores without it). Inputs found to break a target are kept in
# <build>/artifacts/ and their names printed; add them to the corpus once
# the fault is mended.
set -euo pipefail

mode=${1:-}
case "$mode" in
  quick) seconds=${FUZZ_SECONDS:-20} ;;
  long) seconds=${FUZZ_SECONDS:-600} ;;
  *) echo "usage: $0 quick|long" >&2; exit 2 ;;
esac

jobs=${TESSARIN_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "TESSARIN_TEST_JOBS must be a whole number above 0, not '$jobs'" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TESSARIN_FUZZ_BUILD:-$root/build/fuzz}

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: run scripts/ensure-deps.sh (as root) first" >&2
  exit 1
fi
cmake -S "$here/targets" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
# The targets are listed once, in targets/CMakeLists.txt.
mapfile -t targets <"$build/targets.txt"

mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  # New inputs go to the build's corpus; the kept corpus is only read.
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
    "$build/corpus/$t" "$here/corpus/$t" </dev/null >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz_$t: ${runs:-?} runs in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz_$t FAILED; the end of its log ($build/logs/$t.log):"
    tail -n 40 "$build/logs/$t.log"
    ls "$build/artifacts/$t/" 2>/dev/null | sed "s|^|  input kept: $build/artifacts/$t/|"
  fi
done
exit "$failed"
