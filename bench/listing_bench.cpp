// listing_bench [benchmark flags]: the txt listing of bills held in memory,
// in the process, to /dev/null: the rows tessarin-import lists after it has
// made a month's bills (one price for all), the same with a price that
// changes from row to row, and the CSV of the first; each beside the least
// a listing can cost, writing the same bytes already made through the same
// buffered output. There is no bound: the figures show what a row costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_report.hpp"
#include "guarded_main.hpp"
#include "report/formats/output_stream.hpp"
#include "report/listings.hpp"
#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "support/failure.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr long rows = 100000;

// Bills as an import makes them: numbers after a register's million, one
// for each customer in turn, 120 units; the price is one for all or a
// different one every row. As the import holds them: record images.
std::vector<unsigned char> made_bills(bool one_price) {
    std::vector<unsigned char> images;
    images.reserve(static_cast<std::size_t>(rows) * storage::bill_layout::size);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(rows); ++i) {
        storage::bill b;
        b.number = 1000001 + i;
        b.customer_number = i + 1;
        char name[storage::name_field_size];
        const int n = std::snprintf(name, sizeof name, "customer %d", b.customer_number);
        b.name = storage::make_name({name, static_cast<std::size_t>(n)});
        b.price = one_price ? 2.5f : 0.5f + static_cast<float>(i % 997) * 0.01f;
        b.units = 120;
        const storage::bill_image image = storage::encode(b);
        images.insert(images.end(), image.begin(), image.end());
    }
    return images;
}

storage::file dev_null() {
    storage::result<storage::file> f = storage::file::open("/dev/null", O_WRONLY, 0);
    if (!f.ok()) support::fail("cannot open /dev/null: " + storage::describe(f.error));
    return std::move(f.value);
}

struct listing {
    const char* name;
    std::vector<unsigned char> bills;
    report::format kind;
};

void count_rows(benchmark::State& state) {
    state.counters["s/row"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void list_rows(benchmark::State& state, const listing* l) {
    storage::file null = dev_null();
    for (auto _ : state) {
        report::output_stream out(null);
        report::list_bill_images(l->bills, {.kind = l->kind}, out);
        if (!out.finish().ok()) state.SkipWithError("cannot write to /dev/null");
    }
    count_rows(state);
}

// The listing's own bytes, written in the pieces of its rows.
void write_rows(benchmark::State& state, const std::vector<std::string>* lines) {
    storage::file null = dev_null();
    for (auto _ : state) {
        report::output_stream out(null);
        for (const std::string& line : *lines) out.write(line);
        if (!out.finish().ok()) state.SkipWithError("cannot write to /dev/null");
    }
    count_rows(state);
}

// The lines (the header's and each row's) of a listing, made once.
std::vector<std::string> lines_of(const listing& l) {
    support::scratch_folder dir("listing-bench");
    {
        storage::result<storage::file> f =
            storage::file::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (!f.ok()) support::fail("cannot make " + dir.file("out"));
        report::output_stream out(f.value);
        report::list_bill_images(l.bills, {.kind = l.kind}, out);
        if (!out.finish().ok() || !f.value.close().ok()) support::fail("cannot keep a listing");
    }
    const std::string text = dir.contents("out");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    if (lines.size() != static_cast<std::size_t>(rows) + 1) support::fail("a listing lost rows");
    return lines;
}

void set_up(benchmark::internal::Benchmark* b) {
    b->Arg(rows)->Unit(benchmark::kMillisecond)->UseRealTime();
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

int run(int argc, char** argv) {
    static std::vector<std::string> defaults = {
        "--benchmark_repetitions=9",
        "--benchmark_min_time=0.2",
        "--benchmark_enable_random_interleaving=true",
    };
    std::vector<char*> args = bench::default_flags(argc, argv, defaults);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    const listing listings[] = {
        {"txt", made_bills(true), report::format::txt},
        {"txt-prices", made_bills(false), report::format::txt},
        {"csv", made_bills(true), report::format::csv},
    };
    std::vector<std::vector<std::string>> lines;
    for (const listing& l : listings) lines.push_back(lines_of(l));
    for (std::size_t i = 0; i < std::size(listings); ++i) {
        const std::string name = listings[i].name;
        set_up(benchmark::RegisterBenchmark(("list/" + name).c_str(), list_rows, &listings[i]));
        set_up(benchmark::RegisterBenchmark(("write/" + name).c_str(), write_rows, &lines[i]));
    }
    bench::collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bench::print_ratios(reporter,
                        {{"list/txt", "write/txt", false, 0},
                         {"list/txt-prices", "write/txt-prices", false, 0},
                         {"list/csv", "write/csv", false, 0}},
                        {rows}, rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("listing_bench", [&] { return run(argc, argv); });
}
