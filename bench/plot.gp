# Time per operation against the number of records, each operation beside
# its baseline, log-log: a slope of 1 is linear growth.
#   gnuplot -e "table='times.tsv'; output='performance.png'" plot.gp
# (optional: note='...' for the title's remark on what the points are)
if (!exists("table")) table = 'times.tsv'
if (!exists("output")) output = 'performance.png'
if (!exists("note")) note = 'median of the repetitions, bars min..max'

set terminal pngcairo size 1200,520 font "sans,11"
set output output
set datafile separator "\t"
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set xrange [700:1.4e6]
set xlabel "records in the file"
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left box opaque
set bars small
ms(col) = column(col) * 1e3

set multiplot layout 1,2 title "Tessarin storage, time per operation (".note.")"

set title "Searches for the last record (page cache)"
set ylabel "milliseconds"
set yrange [1e-3:30]
# Dotted: a line of slope 1, near the data at 1,000,000 records.
plot table index "scan/bills" using 1:(ms(3)):(ms(2)):(ms(4)) with yerrorlines lw 2 pt 7 lc rgb "#1f77b4" title "display: bill search", \
     table index "read/bills" using 1:(ms(3)) with lines lw 2 dt 2 lc rgb "#1f77b4" title "read(2) of bill1.txt, 1 MiB", \
     table index "scan/customers" using 1:(ms(3)):(ms(2)):(ms(4)) with yerrorlines lw 2 pt 5 lc rgb "#d62728" title "generate: customer search", \
     table index "read/customers" using 1:(ms(3)) with lines lw 2 dt 2 lc rgb "#d62728" title "read(2) of cust.txt, 1 MiB", \
     3.5e-6 * x with lines lw 1 dt 3 lc rgb "#666666" title "slope 1 (linear)"

set title "Writes, flushed with fsync"
set yrange [0.05:1000]
plot table index "rewrite/bills" using 1:(ms(3)):(ms(2)):(ms(4)) with yerrorlines lw 2 pt 7 lc rgb "#2ca02c" title "delete: bill file rewrite", \
     table index "safe_copy/bills" using 1:(ms(3)) with lines lw 2 dt 2 lc rgb "#2ca02c" title "safe copy of bill1.txt (copy, fsync, rename, folder fsync)", \
     table index "append/bills" using 1:(ms(3)):(ms(2)):(ms(4)) with yerrorlines lw 2 pt 5 lc rgb "#9467bd" title "record append", \
     table index "plain_append/bills" using 1:(ms(3)) with lines lw 2 dt 2 lc rgb "#9467bd" title "write + fsync of one record", \
     9e-5 * x with lines lw 1 dt 3 lc rgb "#666666" title "slope 1 (linear)"

unset multiplot
