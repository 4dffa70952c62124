#!/usr/bin/env bash
# Runs every benchmark and probe of Tessarin and ends with each target beside
# its measured figure. Data files go to a temporary folder, removed at the end.
# Usage: run.sh --bin-dir DIR --tessarin PROGRAM --report PROGRAM --import PROGRAM --results DIR
#        [storage_bench flags]
# Exit status 1 when a target is missed.
set -euo pipefail

bin_dir= tessarin= report= import= results=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bin-dir) bin_dir=$2; shift 2 ;;
    --tessarin) tessarin=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    --import) import=$2; shift 2 ;;
    --results) results=$2; shift 2 ;;
    *) break ;;
  esac
done
[[ -n "$bin_dir" && -n "$tessarin" && -n "$report" && -n "$import" && -n "$results" ]] || {
  echo "usage: run.sh --bin-dir DIR --tessarin PROGRAM --report PROGRAM --import PROGRAM --results DIR [storage_bench flags]" >&2
  exit 2
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$results"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The programs make their data folders under TMPDIR: in ours, so nothing stays.
export TMPDIR=$work

section() { printf '\n=== %s\n' "$1"; }

section "Storage: each operation beside its baseline"
"$bin_dir/storage_bench" --table="$results/times.tsv" "$@" | tee "$results/storage.txt"

# Instructions per record: a scan of 100,000 records minus one of 1,000, so
# that start-up, opening and the end of the scan cancel out.
section "CPU: instructions per scanned record (callgrind)"
callgrind_per_record() {
  local kind=$1 number_small=$2 number_large=$3 ir_small ir_large
  ir_small=$(callgrind_total "$kind" "$work/1000" "$number_small")
  ir_large=$(callgrind_total "$kind" "$work/100000" "$number_large")
  awk -v a="$ir_small" -v b="$ir_large" 'BEGIN { printf "%.2f", (b - a) / 99000 }'
}
callgrind_total() {
  local out="$work/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bin_dir/scan_driver" "$@" \
    >/dev/null 2>"$work/callgrind.log" || { cat "$work/callgrind.log" >&2; return 1; }
  awk '/^summary:/ { print $2 }' "$out"
}
{
  if command -v valgrind >/dev/null; then
    "$bin_dir/make_records" "$work/1000" 1000
    "$bin_dir/make_records" "$work/100000" 100000
    limit=20
    printf '  %-46s %s\n' "scan" "instructions per record"
    for scan in "customers:generate_bill's search for the last customer" \
                "bills:display_bill's search for the last bill"; do
      kind=${scan%%:*}
      per=$(callgrind_per_record "$kind" 1000 100000)
      printf '  %-46s %s\n' "${scan#*:}" "$per"
      met=$(awk -v p="$per" -v l="$limit" 'BEGIN { print (p <= l) ? "met" : "MISSED" }')
      echo "TARGET instructions per scanned record, $kind | $per | <= $limit | $met"
    done
    # The deletion copies every record; bill number 0 is on none of them.
    per=$(callgrind_per_record delete 0 0)
    printf '  %-46s %s\n' "delete_bill's rewrite (every record kept)" "$per"
  else
    echo "TARGET instructions per scanned record | valgrind not installed | <= 20 | NOT MEASURED"
  fi
} | tee "$results/callgrind.txt"

section "Memory: peak resident memory of the program"
"$bin_dir/memory_probe" "$tessarin" | tee "$results/memory.txt"

section "Start-up and login"
"$bin_dir/startup_probe" "$tessarin" "$bin_dir/crypt_timer" | tee "$results/startup.txt"

section "tessarin-report: exports beside the least writer and sqlite3, listings in the process, check, memory of its listings and check"
{
  sqlite=()
  if command -v sqlite3 >/dev/null; then sqlite=(--sqlite3 "$(command -v sqlite3)"); fi
  "$bin_dir/export_bench" --report "$report" --minimal "$bin_dir/export_minimal" "${sqlite[@]}"
  "$bin_dir/listing_bench"
  bash "$here/report_times.sh" "$bin_dir/make_records" "$report" "$work/report"
  "$bin_dir/report_memory_probe" "$report"
} | tee "$results/report.txt"

section "tessarin-import: readings beside a read and a safe copy, memory beside the register's size"
{
  "$bin_dir/import_bench" --import "$import"
  "$bin_dir/import_memory_probe" "$import"
} | tee "$results/import.txt"

if command -v gnuplot >/dev/null; then
  gnuplot -e "table='$results/times.tsv'; output='$results/performance.png'" "$here/plot.gp"
  plot_note="plot: $results/performance.png"
else
  plot_note="gnuplot not installed: no plot"
fi

section "Targets"
grep -h '^TARGET ' "$results"/{storage,callgrind,memory,startup,report,import}.txt |
  sed 's/^TARGET //' |
  awk -F' [|] ' '{ printf "  %-78s %-18s %-10s %s\n", $1, $2, $3, $4 }' | tee "$results/targets.txt"
echo "  (results in $results; $plot_note)"
missed=$(grep -c -E 'MISSED|NOT MEASURED' "$results/targets.txt" || true)
if [[ "$missed" -gt 0 ]]; then
  echo "  $missed target(s) not met"
  exit 1
fi
echo "  every target met"
