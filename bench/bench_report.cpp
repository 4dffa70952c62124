/*
 * Collects the benchmark library's results and turns them into console output, a ratio table with
 * target lines, and a data file for plotting. During the run, ReportRuns files the seconds of each
 * good repetition under "name/records" and holds the aggregates back for Finalize to sort and
 * print. Afterwards print_ratios and write_table ask get for each benchmark's statistics, which it
 * works out afresh from the stored times.
 */
#include "bench_report.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "support/failure.hpp"

namespace bench {
namespace {

std::string key(const std::string& name, long records) {
    return name + "/" + std::to_string(records);
}

std::string human_time(double s) {
    char text[32];
    if (s < 1e-3) {
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    } else if (s < 1) {
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.3f s", s);
    }
    return text;
}

}  // namespace

collecting_reporter::collecting_reporter()
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void collecting_reporter::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            // The adjusted time is per iteration in the run's own unit, and the multiplier is that
            // unit's count in a second: 250 ms / 1000 = 0.25 s.
            double s = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Must be spelled as key() spells it, or get finds nothing.
            seconds_[run.run_name.function_name + "/" + run.run_name.args].push_back(s);
        }
        if (run.run_type == Run::RT_Aggregate) {
            const std::string& a = run.aggregate_name;
            // Finalize's rank relies on this filter: any other aggregate would be ranked as a max.
            if (a == "min" || a == "median" || a == "max") aggregates_.push_back(run);
        } else if (run.repetitions <= 1 || run.error_occurred) {
            // Good repetitions are left out here because their aggregates stand for them; a failed
            // one is still shown.
            shown.push_back(run);
        }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

void collecting_reporter::Finalize() {
    auto rank = [](const Run& r) {
        return r.aggregate_name == "min" ? 0 : r.aggregate_name == "median" ? 1 : 2;
    };
    // Random interleaving can finish benchmarks in any order; the family and instance indexes
    // restore the order of registration.
    std::stable_sort(aggregates_.begin(), aggregates_.end(), [&](const Run& a, const Run& b) {
        if (a.family_index != b.family_index) return a.family_index < b.family_index;
        if (a.per_family_instance_index != b.per_family_instance_index) {
            return a.per_family_instance_index < b.per_family_instance_index;
        }
        return rank(a) < rank(b);
    });
    if (!aggregates_.empty()) ConsoleReporter::ReportRuns(aggregates_);
    ConsoleReporter::Finalize();
}

timing collecting_reporter::get(const std::string& name, long records) const {
    timing t;
    auto it = seconds_.find(key(name, records));
    if (it == seconds_.end() || it->second.empty()) return t;
    // Sorted as a copy, so the stored times keep their order of arrival.
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    t.runs = v.size();
    t.min = v.front();
    t.max = v.back();
    // An even count takes the mean of the middle two: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    t.median = v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return t;
}

bool print_ratios(const collecting_reporter& r, const std::vector<comparison>& comparisons,
                  const std::vector<long>& sizes, long target_records) {
    bool all_met = true;
    std::printf("\nEach operation beside its baseline (medians of the repetitions, same run)\n");
    std::printf("  %-24s %-28s %9s %11s %11s %8s\n", "operation", "baseline", "records",
                "operation", "baseline", "ratio");
    for (const comparison& c : comparisons) {
        for (long n : sizes) {
            timing op = r.get(c.operation, n);
            timing base = r.get(c.baseline, n);
            // A pair lacking either time is dropped from the table, but with a target it still
            // gets a line below.
            if (op.runs == 0 || base.runs == 0) continue;
            // With 2 s for the operation and 3 s for the baseline, throughput is 1.500x and time
            // 0.667x.
            double ratio = c.throughput ? base.median / op.median : op.median / base.median;
            std::printf("  %-24s %-28s %9ld %11s %11s %7.3fx%s\n", c.operation, c.baseline, n,
                        human_time(op.median).c_str(), human_time(base.median).c_str(), ratio,
                        c.throughput ? " throughput" : " time");
        }
    }
    std::printf("\n");
    for (const comparison& c : comparisons) {
        if (c.target == 0) continue;
        timing op = r.get(c.operation, target_records);
        timing base = r.get(c.baseline, target_records);
        bool measured = op.runs > 0 && base.runs > 0;
        double ratio = !measured      ? 0
                       : c.throughput ? base.median / op.median
                                      : op.median / base.median;
        // The placeholder ratio 0 would pass any "at most" target, so measured has to be tested
        // too.
        bool met = measured && (c.throughput ? ratio >= c.target : ratio <= c.target);
        all_met = all_met && met;
        std::printf("TARGET %s vs %s, %ld records | %.3fx %s | %s %.2fx | %s\n", c.operation,
                    c.baseline, target_records, ratio, c.throughput ? "throughput" : "time",
                    c.throughput ? ">=" : "<=", c.target,
                    !measured ? "NOT MEASURED"
                    : met     ? "met"
                              : "MISSED");
    }
    return all_met;
}

void write_table(const collecting_reporter& r, const std::string& path) {
    // One block per benchmark, headed by its name, for gnuplot's index "name".
    std::map<std::string, std::vector<long>> sizes;
    for (const auto& [k, v] : r.all()) {
        // Names may hold slashes themselves, so the last one splits: "export/csv/1000000" gives
        // "export/csv" and 1000000.
        std::size_t slash = k.rfind('/');
        sizes[k.substr(0, slash)].push_back(std::stol(k.substr(slash + 1)));
    }
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) support::fail("cannot write " + path);
    std::fprintf(f, "# seconds per operation: records, min, median, max\n");
    for (auto& [name, ns] : sizes) {
        // The map orders its keys as text, with "x/1000" before "x/200", so the sizes are sorted
        // again as numbers.
        std::sort(ns.begin(), ns.end());
        std::fprintf(f, "\n\n# %s\n", name.c_str());
        for (long n : ns) {
            timing t = r.get(name, n);
            std::fprintf(f, "%ld\t%.9g\t%.9g\t%.9g\n", n, t.min, t.median, t.max);
        }
    }
    // Read before fclose, after which the stream is gone. fclose can fail too, as it writes out
    // what is still buffered.
    bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) support::fail("cannot write " + path);
}

std::vector<char*> default_flags(int argc, char** argv, std::vector<std::string>& defaults) {
    std::vector<char*> args = {argv[0]};
    for (std::string& d : defaults) {
        // The text before '=' is compared, so "--benchmark_repetitions=3" on the command line
        // keeps out a default of 15. Each default must contain a '='.
        std::string_view flag(d.data(), d.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i) given = given || std::string_view(argv[i]).starts_with(flag);
        if (!given) args.push_back(d.data());
    }
    return args;
}

}  // namespace bench
