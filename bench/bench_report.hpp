// Keeps every repetition's time of every benchmark, and after the run puts
// each operation beside its baseline: the ratio of the medians, and whether
// it meets its target at the size the targets are set for.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

struct timing {
    double min = 0, median = 0, max = 0;  // seconds per operation
    std::size_t runs = 0;
};

class collecting_reporter : public benchmark::ConsoleReporter {
  public:
    collecting_reporter();

    // Keeps every run. With repetitions, which may come in random order,
    // the min, median and max of each benchmark are shown at the end, in
    // the order the benchmarks were registered.
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Times of the benchmark "name/records"; runs is 0 when none finished.
    timing get(const std::string& name, long records) const;
    const std::map<std::string, std::vector<double>>& all() const { return seconds_; }

  private:
    std::map<std::string, std::vector<double>> seconds_;
    std::vector<Run> aggregates_;
};

struct comparison {
    const char* operation;
    const char* baseline;
    // true: throughput ratio (baseline time / operation time), at least target;
    // false: time ratio (operation time / baseline time), at most target.
    bool throughput;
    double target;  // 0 when the ratio is shown for information only
};

// Prints the ratio table and a "TARGET" line for each comparison with a
// target, at target_records. Returns whether every target was met.
bool print_ratios(const collecting_reporter& r, const std::vector<comparison>& comparisons,
                  const std::vector<long>& sizes, long target_records);

// The program's name, then each of defaults ("--flag=value") that the
// command line does not set itself: the start of Google Benchmark's
// arguments. The strings must outlive the arguments.
std::vector<char*> default_flags(int argc, char** argv, std::vector<std::string>& defaults);

// For the plot: a block per benchmark of records, min, median, max (s).
void write_table(const collecting_reporter& r, const std::string& path);

}  // namespace bench
