#!/usr/bin/env bash
# Whole-program times of tessarin-report check and summary on 1,000,000
# customers and bills, each held to a bound of its own: check within 100 ms,
# and both, on a register with a gap in its customer numbers (the newest
# customer removed and another registered), within 1.2x of the same on the
# gap-free one. The commands run in turn, round after round, so that a
# change in the machine's load falls on all alike; each writes to
# /dev/null; the first round warms the caches and is not counted; medians
# are compared. (The exports' times are taken by export_bench.)
# Usage: report_times.sh MAKE_RECORDS TESSARIN_REPORT WORK_DIR [REPETITIONS]
set -euo pipefail

make_records=$1 report=$2 work=$3 repetitions=${4:-21}
records=1000000
reg=$work/report-register
gapped=$work/report-register-gapped
mkdir -p "$work"
rm -rf "$reg" "$gapped"
"$make_records" "$reg" "$records"
"$make_records" "$gapped" "$records" --newest-removed
for r in "$reg" "$gapped"; do
  "$report" -C "$r" check >/dev/null || { echo "check finds the benchmark's register $r unsound" >&2; exit 1; }
done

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
  run check "$report" -C "$reg" check
  run check_gapped "$report" -C "$gapped" check
  run summary "$report" -C "$reg" summary
  run summary_gapped "$report" -C "$gapped" summary
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f..%.1f", v[1] * 1000, v[NR] * 1000 }'; }
ms() { awk -v t="$(median "${times[$1]}")" 'BEGIN { printf "%.1f", t * 1000 }'; }
printf 'Whole-program times, %d bills and %d customers, %d runs (ms)\n' "$records" "$records" "$repetitions"
printf '  %-48s %10s %16s\n' "" "median" "min..max"
for name in check check_gapped summary summary_gapped; do
  label="tessarin-report ${name%_gapped}"
  [[ $name == *_gapped ]] && label+=" (a gap in the numbers)"
  printf '  %-48s %10s %16s\n' "$label" "$(ms "$name")" "$(spread "${times[$name]}")"
done
awk -v t="$(median "${times[check]}")" -v limit=100 'BEGIN {
  printf "TARGET report: check of 1,000,000 customers and bills (median) | %.1f ms | <= %d ms | %s\n",
    t * 1000, limit, (t * 1000 <= limit) ? "met" : "MISSED"
}'
for command in check summary; do
  awk -v a="$(median "${times[${command}_gapped]}")" -v b="$(median "${times[$command]}")" -v c="$command" 'BEGIN {
    printf "TARGET report: %s with a gap in the customer numbers vs without (medians) | %.3fx | <= 1.20x | %s\n",
      c, a / b, (a / b <= 1.2) ? "met" : "MISSED"
  }'
done
