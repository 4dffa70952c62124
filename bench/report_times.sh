#!/usr/bin/env bash
<<<<<<< HEAD
# Whole-program time of tessarin-report check on 1,000,000 customers and
# bills, beside cat of both record files in the same run. Both write to
# /dev/null; their repetitions are interleaved, so that a change in the
# machine's load falls on each alike; medians are compared. (The exports'
# times are taken by export_bench.)
=======
# Whole-program times of tessarin-report on 1,000,000 customers and bills:
# the CSV export of every bill beside sqlite3 exporting the same rows in the
# same run (the total worked out in the query), and check, which is held to
# a bound of its own. Every command
# writes to /dev/null; the repetitions of all three are interleaved, so that
# a change in the machine's load falls on each alike; medians are compared.
>>>>>>> main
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
printf 'Whole-program times, %d bills and %d customers, %d interleaved runs each (ms)\n' "$records" "$records" "$repetitions"
printf '  %-44s %10s %16s\n' "" "median" "min..max"
<<<<<<< HEAD
for name in report_check cat_both; do
=======
for name in report_csv sqlite_csv report_check; do
>>>>>>> main
  case $name in
    report_check) what="tessarin-report check" ;;
  esac
  printf '  %-44s %10.1f %16s\n' "$what" "$(awk -v t="$(median "${times[$name]}")" 'BEGIN { print t * 1000 }')" \
    "$(spread "${times[$name]}")"
done
target() {  # what ours baseline limit
  awk -v what="$1" -v a="$(median "${times[$2]}")" -v b="$(median "${times[$3]}")" -v limit="$4" 'BEGIN {
    r = a / b
    printf "TARGET %s | %.3fx time | <= %.1fx | %s\n", what, r, limit, (r <= limit) ? "met" : "MISSED"
  }'
}
<<<<<<< HEAD
target "report: check of 1,000,000 customers and bills vs cat of both files (medians)" report_check cat_both 2.0
=======
target "report: CSV export of 1,000,000 bills vs sqlite3 -csv (medians)" report_csv sqlite_csv 0.5
awk -v t="$(median "${times[report_check]}")" -v limit=100 'BEGIN {
  printf "TARGET report: check of 1,000,000 customers and bills (median) | %.1f ms | <= %d ms | %s\n",
    t * 1000, limit, (t * 1000 <= limit) ? "met" : "MISSED"
}'
>>>>>>> main
