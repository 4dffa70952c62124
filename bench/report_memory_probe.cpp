// report_memory_probe TESSARIN-REPORT: peak resident memory of the report
// program's listings, exports and check, on a folder of 10 records and on
// one of 1,000,000. Listings and exports stream, so their memory must not
// grow with the files by 1 MiB or more. check may keep 8 bytes of each
// customer (the fingerprint of its name) and 4 bytes for the number of each
// bill, and no more than 1 MiB beside them, on a register with a gap in its
// customer numbers too.
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "guarded_main.hpp"
#include "peak_range.hpp"
#include "record_files.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr long small_records = 10;
constexpr long large_records = 1000000;
constexpr int runs = 3;
constexpr long limit_kib = 1024;
constexpr long check_limit_kib = (8 + 4) * large_records / 1024 + limit_kib;

struct listing {
    const char* name;
    std::vector<std::string> args;
    std::size_t rows_at_least_small;  // proof that it listed: bytes of output
    long limit = limit_kib;
    bench::numbering numbers = bench::numbering::one_by_one;
};

const listing listings[] = {
    {"customers (txt)", {"customers"}, 100},
    {"customers by name part", {"customers", "--name", "customer 1"}, 100},
    {"customers as JSON", {"customers", "-O", "json"}, 100},
    {"bills (txt)", {"bills"}, 100},
    {"bills as CSV", {"bills", "-O", "csv"}, 100},
    {"bills as JSON", {"bills", "-O", "json"}, 100},
    {"bills of the last customer", {"bills", "--customer", "LAST"}, 40},
    {"bills by name part", {"bills", "--name", "customer 1"}, 40},
    // Exit 0 and no output: a sound register, read whole.
    {"check", {"check"}, 0, check_limit_kib},
    {"check, a gap in the numbers",
     {"check"},
     0,
     check_limit_kib,
     bench::numbering::newest_removed},
};

long peak_kib(const std::string& program, const std::string& dir, const listing& l, long n) {
    std::vector<std::string> argv = {program};
    for (const std::string& a : l.args) argv.push_back(a == "LAST" ? std::to_string(n) : a);
    support::child_process c({.argv = argv, .folder = dir, .whole_input = std::string()});
    support::exit_status status = c.finish(support::deadline_after(support::hang_limit));
    if (!status.exited_with(0) || c.output().size() < l.rows_at_least_small) {
        support::fail(std::string(l.name) + ": the program did not list (" + status.describe() +
                      "): " + c.errors());
    }
    return c.usage().ru_maxrss;  // KiB on Linux
}

int probe(const std::string& program) {
    support::scratch_folder tmp("bench");
    // By numbering, then small and large.
    std::vector<std::string> dirs[2];
    for (const bench::numbering numbers :
         {bench::numbering::one_by_one, bench::numbering::newest_removed}) {
        for (long n : {small_records, large_records}) {
            const std::string dir = tmp.make_folder(
                std::to_string(n) + (numbers == bench::numbering::one_by_one ? "" : "-gapped"));
            bench::make_data_folder(dir, static_cast<std::int32_t>(n), numbers);
            dirs[static_cast<int>(numbers)].push_back(dir);
        }
    }
    std::printf("Peak resident memory of tessarin-report (ru_maxrss, KiB; min..max of %d runs)\n",
                runs);
    std::printf("  %-28s %16s %16s %10s\n", "listing", "10 records", "1,000,000 rec.", "growth");
    for (const listing& l : listings) {
        const bench::peak_range r = bench::measure_peaks(runs, [&](std::size_t i, int) {
            return peak_kib(program, dirs[static_cast<int>(l.numbers)][i], l,
                            i == 0 ? small_records : large_records);
        });
        const long growth = r.growth();
        std::printf("  %-28s %7ld..%-7ld %7ld..%-7ld %7ld KiB\n", l.name, r.lo[0], r.hi[0], r.lo[1],
                    r.hi[1], growth);
        std::printf(
            "TARGET report memory growth 10 -> 1,000,000 records, %s | %ld KiB | < %ld KiB | %s\n",
            l.name, growth, l.limit, growth < l.limit ? "met" : "MISSED");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A child's peak counts the pages it shares with this process until it
    // starts the program; so this process keeps its heap small: the output
    // of a large listing, taken in here, is given back to the system at once
    // instead of staying in the heap for the next child.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    return bench::guarded_main("report_memory_probe", [&] {
        if (argc != 2) support::fail("usage: report_memory_probe TESSARIN-REPORT");
        return probe(argv[1]);
    });
}
