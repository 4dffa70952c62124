#!/usr/bin/env bash
# Combines the results of several `make bench` runs: each target's measured
# figure and each benchmark's median time as min, median and max over the
# runs, and the plot of those times.
# Usage: combine_runs.sh OUT_DIR RESULTS_DIR...
#   (RESULTS_DIR: a copy of build/bench/bench-results taken after each run)
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: combine_runs.sh OUT_DIR RESULTS_DIR..." >&2; exit 2; }
out=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"

# Reads "key<TAB>value" lines sorted by key, then value; prints for each key
# the min, median and max of its values and how many there are.
spread() {
  awk -F'\t' '
    function flush() {
      if (n > 0) printf "%s\t%s\t%s\t%s\t%d\n", key, v[1], v[int((n + 1) / 2)], v[n], n
    }
    $1 != key { flush(); key = $1; n = 0 }
    { v[++n] = $2 }
    END { flush() }'
}

# Targets: the first number of each measured figure ("0.82x throughput",
# "64 KiB", "2.39 ms").
for dir in "$@"; do
  cat "$dir"/{storage,callgrind,memory,startup}.txt
done | grep '^TARGET ' | sed 's/^TARGET //' |
  awk -F' [|] ' '{ split($2, f, /[ x]/); printf "%s (%s)\t%s\n", $1, $3, f[1] }' |
  sort -t$'\t' -k1,1 -k2,2g | spread |
  awk -F'\t' 'BEGIN { printf "%-86s %9s %9s %9s  runs\n", "target", "min", "median", "max" }
              { printf "%-86s %9s %9s %9s  %d\n", $1, $2, $3, $4, $5 }' | tee "$out/targets.txt"

# Times: the median of each run, per benchmark and size.
for dir in "$@"; do
  awk '/^# / { name = $2; next } /^[0-9]/ { printf "%s %012d\t%s\n", name, $1, $3 }' "$dir/times.tsv"
done | sort -t$'\t' -k1,1 -k2,2g | spread |
  awk -F'\t' '
    BEGIN { print "# seconds per operation over runs: records, min, median, max of the run medians" }
    { split($1, k, " "); if (k[1] != name) { name = k[1]; printf "\n\n# %s\n", name }
      printf "%d\t%s\t%s\t%s\n", k[2] + 0, $2, $3, $4 }' > "$out/times.tsv"

if command -v gnuplot >/dev/null; then
  note="median of $# runs' medians, bars min..max"
  gnuplot -e "table='$out/times.tsv'; output='$out/performance.png'; note=\"$note\"" "$here/plot.gp"
  echo "plot: $out/performance.png"
fi
