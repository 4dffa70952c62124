#!/usr/bin/env bash
# Runs the libFuzzer targets that a sanitized clang build makes
# (targets/CMakeLists.txt), starting from the corpus kept in
# tests/fuzz/corpus/<target>/, which is only read.
#
# Usage: run.sh quick FUZZER RUNS CORPUS WORK
#          one target, a test of make test: the kept corpus, then RUNS runs
#          in all from seed 1, so that each test run is the same; WORK is
#          made anew for it
#        run.sh long TARGETS_BUILD
#          make fuzz: every target of that build folder for FUZZ_SECONDS
#          (default 600), from random seeds, TESSARIN_TEST_JOBS targets at
#          a time (make sets it from JOBS; every core without it); new
#          inputs are kept in TARGETS_BUILD/long/corpus/<target> for the
#          next long run
# Inputs found to break a target are kept in the run's artifacts/ folder and
# their names printed; add them to the corpus once the fault is mended.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# Shared by both: an input that runs 10 s is a hang, and one of 8 KiB is
# past every buffer the targets exercise.
flags=(-timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1)

whole_number() {
  if [[ ! $2 =~ ^[1-9][0-9]*$ ]]; then
    echo "$1 must be a whole number above 0, not '$2'" >&2
    exit 2
  fi
}

# The inputs a failed run left, by name.
show_artifacts() {
  ls "$1" 2>/dev/null | sed "s|^|  input kept: $1|"
}

quick() {
  local fuzzer=$1 runs=$2 corpus=$3 work=$4
  # ctest gives absolute paths; some targets work in a scratch folder of their own.
  [[ $corpus == /* && $work == /* ]] || { echo "CORPUS and WORK must be absolute" >&2; exit 2; }
  whole_number RUNS "$runs"
  rm -rf "$work"
  mkdir -p "$work/new" "$work/artifacts"
  # New inputs go to work/new, so the next run starts from the kept corpus
  # alone.
  if ! "$fuzzer" -runs="$runs" -seed=1 "${flags[@]}" -artifact_prefix="$work/artifacts/" \
    "$work/new" "$corpus" </dev/null; then
    echo "$(basename "$fuzzer") FAILED"
    show_artifacts "$work/artifacts/"
    exit 1
  fi
}

long() {
  # Absolute: some targets work in a scratch folder of their own.
  local build
  build=$(cd "$1" && pwd)
  local seconds=${FUZZ_SECONDS:-600}
  local jobs=${TESSARIN_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
  whole_number FUZZ_SECONDS "$seconds"
  whole_number TESSARIN_TEST_JOBS "$jobs"
  local targets
  mapfile -t targets <"$build/targets.txt"
  mkdir -p "$build/long/logs"

  local -A pid_of=()
  local t failed=0 running=0
  for t in "${targets[@]}"; do
    if ((running == jobs)); then
      wait -n || true
      running=$((running - 1))
    fi
    mkdir -p "$build/long/corpus/$t" "$build/long/artifacts/$t"
    "$build/fuzz_$t" -max_total_time="$seconds" "${flags[@]}" \
      -artifact_prefix="$build/long/artifacts/$t/" "$build/long/corpus/$t" "$here/corpus/$t" \
      </dev/null >"$build/long/logs/$t.log" 2>&1 &
    pid_of[$t]=$!
    running=$((running + 1))
  done
  for t in "${targets[@]}"; do
    local log=$build/long/logs/$t.log
    if wait "${pid_of[$t]}"; then
      local runs
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
      echo "fuzz_$t: ${runs:-?} runs in ${seconds} s, no failure"
    else
      failed=1
      echo "fuzz_$t FAILED; the end of its log ($log):"
      tail -n 40 "$log"
      show_artifacts "$build/long/artifacts/$t/"
    fi
  done
  return "$failed"
}

case "${1:-}" in
  quick) [[ $# -eq 5 ]] || { echo "usage: $0 quick FUZZER RUNS CORPUS WORK" >&2; exit 2; }; quick "$2" "$3" "$4" "$5" ;;
  long) [[ $# -eq 2 ]] || { echo "usage: $0 long TARGETS_BUILD" >&2; exit 2; }; long "$2" ;;
  *) echo "usage: $0 quick FUZZER RUNS CORPUS WORK | long TARGETS_BUILD" >&2; exit 2 ;;
esac
