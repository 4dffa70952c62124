// export_bench --report PROGRAM --minimal PROGRAM [--sqlite3 PROGRAM]
// [benchmark flags]: whole-program times of the report's CSV and JSON
// exports of 1,000,000 bills, with the screen's six decimals and in cents
// (--decimals 2), each beside export_minimal (the least a program must do
// for the same bytes) and, with six decimals, beside sqlite3 exporting the
// same rows from a table that holds them. Every program writes to /dev/null.
//
// Before anything is timed, each export is checked against the others on
// the benchmark's data: export_minimal's bytes must be the report's exactly,
// and sqlite3's CSV rows the report's but for its quoting and line ends. A
// difference ends the run with status 1, as the ratios would mean nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_report.hpp"
#include "guarded_main.hpp"
#include "record_files.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr long records = 1000000;

struct programs {
    std::string report;
    std::string minimal;
    std::string sqlite3;  // empty: not measured
};

// The query gives the report's columns: the total worked out as the report
// does (SQLite keeps reals in double precision), both reals with printf's
// digits.
constexpr const char* sqlite_query =
    "select bill, customer, name, printf('%f', price) as price, units, "
    "printf('%f', price * units) as total from bills";

// An export as it is measured: its format, and the decimals of its amounts
// when they are not the screen's six.
struct export_kind {
    const char* name;  // in the benchmarks' names
    const char* format;
    const char* decimals;  // nullptr: six
};

constexpr export_kind export_kinds[] = {
    {"csv", "csv", nullptr},
    {"json", "json", nullptr},
    {"csv-cents", "csv", "2"},
    {"json-cents", "json", "2"},
};

std::vector<std::string> export_command(const programs& p, std::string_view tool,
                                        const export_kind& kind, const std::string& folder) {
    const std::string f(kind.format);
    std::vector<std::string> argv;
    if (tool == "export") {
        argv = {p.report, "-C", folder, "bills", "-O", f};
        if (kind.decimals != nullptr) argv.insert(argv.end(), {"--decimals", kind.decimals});
    } else if (tool == "minimal") {
        argv = {p.minimal};
        if (kind.decimals != nullptr) argv.insert(argv.end(), {"--decimals", kind.decimals});
        argv.insert(argv.end(), {f, folder + "/bill1.txt"});
    } else {
        argv = {p.sqlite3, "-" + f, folder + "/bills.db", sqlite_query};
    }
    return argv;
}

// The command's standard output; a failure unless it exits with 0.
std::string output_of(const std::vector<std::string>& argv, std::string_view input = {}) {
    support::run_result r = support::run({.argv = argv}, input);
    if (!r.clean_exit()) {
        support::fail(argv[0] + " ended with " + r.describe_end() + ": " + r.errors);
    }
    return r.output;
}

void must_match(const std::string& ours, const std::string& theirs, const std::string& what) {
    if (ours == theirs) return;
    auto at = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    const auto offset = static_cast<std::size_t>(at.first - ours.begin());
    const std::size_t from = offset < 40 ? 0 : offset - 40;
    support::fail(what + " differ at byte " + std::to_string(offset) + ":\n  report: " +
                  ours.substr(from, 80) + "\n  other:  " + theirs.substr(from, 80));
}

std::string without(std::string text, std::string_view bytes) {
    std::erase_if(text, [&](char c) { return bytes.find(c) != std::string_view::npos; });
    return text;
}

// bills.db beside the register's files, from the report's own CSV export.
void make_database(const programs& p, const support::scratch_folder& dir,
                   const std::string& folder) {
    dir.write("bills.csv", output_of(export_command(p, "export", export_kinds[0], folder)));
    output_of({p.sqlite3, folder + "/bills.db"},
              "create table bills(bill integer primary key, customer integer, name text,"
              " price real, units integer, total real);\n"
              ".import --csv --skip 1 '" +
                  dir.file("bills.csv") + "' bills\n");
    dir.remove("bills.csv");
}

void check_outputs(const programs& p, const std::string& folder) {
    for (const export_kind& kind : export_kinds) {
        const std::string ours = output_of(export_command(p, "export", kind, folder));
        if (ours.size() < static_cast<std::size_t>(records) * 40) {
            support::fail(std::string("the report's ") + kind.name + " export is too short");
        }
        must_match(ours, output_of(export_command(p, "minimal", kind, folder)),
                   std::string("the report's and export_minimal's ") + kind.name);
        if (p.sqlite3.empty() || std::string_view(kind.name) != "csv") continue;
        // sqlite3 quotes a name with a blank and ends its lines in LF alone.
        const std::string rows = ours.substr(ours.find('\n') + 1);
        must_match(without(rows, "\"\r"),
                   without(output_of(export_command(p, "sqlite3", kind, folder)), "\"\r"),
                   "the report's and sqlite3's CSV rows");
    }
}

void time_command(benchmark::State& state, std::vector<std::string> argv) {
    // The shell only sends the output to /dev/null; it costs every tool alike.
    argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null"});
    for (auto _ : state) {
        support::run_result r = support::run({.argv = argv}, {});
        if (!r.clean_exit()) {
            state.SkipWithError((argv[3] + " ended with " + r.describe_end()).c_str());
            break;
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void register_all(const programs& p, const std::string& folder) {
    for (const export_kind& kind : export_kinds) {
        for (const char* tool : {"export", "minimal", "sqlite3"}) {
            if (std::string_view(tool) == "sqlite3" &&
                (p.sqlite3.empty() || kind.decimals != nullptr)) {
                continue;
            }
            const std::string name = std::string(tool) + "/" + kind.name;
            auto* b = benchmark::RegisterBenchmark(name.c_str(), time_command,
                                                   export_command(p, tool, kind, folder));
            b->Arg(records)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
            b->ComputeStatistics("min", [](const std::vector<double>& v) {
                return *std::min_element(v.begin(), v.end());
            });
            b->ComputeStatistics("max", [](const std::vector<double>& v) {
                return *std::max_element(v.begin(), v.end());
            });
        }
    }
}

// Our flags out, and the defaults in unless the command line sets them.
std::vector<char*> arguments(int argc, char** argv, programs& p) {
    static std::vector<std::string> defaults = {
        "--benchmark_repetitions=15",
        "--benchmark_enable_random_interleaving=true",
    };
    std::vector<char*> args = bench::default_flags(argc, argv, defaults);
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string* value = a == "--report"    ? &p.report
                             : a == "--minimal" ? &p.minimal
                             : a == "--sqlite3" ? &p.sqlite3
                                                : nullptr;
        if (value != nullptr && i + 1 < argc) {
            *value = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    if (p.report.empty() || p.minimal.empty()) {
        support::fail("usage: export_bench --report PROGRAM --minimal PROGRAM [--sqlite3 PROGRAM]");
    }
    args.push_back(nullptr);
    return args;
}

int run(int argc, char** argv) {
    programs p;
    std::vector<char*> args = arguments(argc, argv, p);
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    bench::collecting_reporter reporter;
    {
        support::scratch_folder dir("bench");
        const std::string& folder = dir.path();
        bench::make_data_folder(folder, static_cast<std::int32_t>(records));
        if (!p.sqlite3.empty()) make_database(p, dir, folder);
        check_outputs(p, folder);
        std::printf("The exports agree on %ld bills.\n", records);
        register_all(p, folder);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }

    std::vector<bench::comparison> comparisons = {
        {"export/csv", "minimal/csv", false, 1.2},
        {"export/json", "minimal/json", false, 1.2},
        {"export/csv-cents", "minimal/csv-cents", false, 1.2},
        {"export/json-cents", "minimal/json-cents", false, 1.2},
    };
    if (!p.sqlite3.empty()) {
        comparisons.push_back({"export/csv", "sqlite3/csv", false, 0.5});
        comparisons.push_back({"export/json", "sqlite3/json", false, 0});
    } else {
        std::printf(
            "TARGET report: CSV export vs sqlite3 -csv | sqlite3 not installed | <= 0.50x "
            "| NOT MEASURED\n");
    }
    bench::print_ratios(reporter, comparisons, {records}, records);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("export_bench", [&] { return run(argc, argv); });
}
