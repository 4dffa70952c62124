#!/usr/bin/env bash
# Whole-program time of tessarin-report check on 1,000,000 customers and
# bills, which is held to a bound of its own. It writes to /dev/null; the
# first run warms the caches and is not counted; the median is compared.
# (The exports' times are taken by export_bench.)
# Usage: report_times.sh MAKE_RECORDS TESSARIN_REPORT WORK_DIR [REPETITIONS]
set -euo pipefail

make_records=$1 report=$2 work=$3 repetitions=${4:-21}
records=1000000
reg=$work/report-register
mkdir -p "$work"
rm -rf "$reg"
"$make_records" "$reg" "$records"
"$report" -C "$reg" check >/dev/null || { echo "check finds the benchmark's register unsound" >&2; exit 1; }

declare -A times
run() {  # name command...: appends the wall time of one run, in seconds
  local name=$1 start end
  shift
  start=$EPOCHREALTIME
  "$@" >/dev/null
  end=$EPOCHREALTIME
  times[$name]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') "
}
for ((i = 0; i < repetitions + 1; i++)); do
  # The first round warms the caches and is not counted.
  [[ $i -eq 1 ]] && times=()
  run report_check "$report" -C "$reg" check
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f..%.1f", v[1] * 1000, v[NR] * 1000 }'; }
printf 'Whole-program times, %d bills and %d customers, %d runs (ms)\n' "$records" "$records" "$repetitions"
printf '  %-44s %10s %16s\n' "" "median" "min..max"
printf '  %-44s %10.1f %16s\n' "tessarin-report check" \
  "$(awk -v t="$(median "${times[report_check]}")" 'BEGIN { print t * 1000 }')" "$(spread "${times[report_check]}")"
awk -v t="$(median "${times[report_check]}")" -v limit=100 'BEGIN {
  printf "TARGET report: check of 1,000,000 customers and bills (median) | %.1f ms | <= %d ms | %s\n",
    t * 1000, limit, (t * 1000 <= limit) ? "met" : "MISSED"
}'
