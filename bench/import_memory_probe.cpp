// import_memory_probe TESSARIN-IMPORT: peak resident memory of a month's
// readings made into registers of 1,000,000 and of 10,000,000 customers
// and bills, with sheets of 10,000 and of 100,000 rows. The customer file
// is scanned and the bill file copied in blocks, so memory grows with the
// sheet's rows only: beside the register ten times larger, by less than
// 1 MiB at each sheet. What each row costs is shown too.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "guarded_main.hpp"
#include "readings_sheet.hpp"
#include "record_files.hpp"
#include "support/child_process.hpp"
#include "support/failure.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr std::int32_t register_sizes[] = {1000000, 10000000};
constexpr std::int32_t sheet_rows[] = {10000, 100000};
constexpr int runs = 2;
constexpr long limit_kib = 1024;

// One import of rows readings, each run with units of its own so that the
// sheet never already stands in the register.
long peak_kib(const std::string& program, const support::scratch_folder& tmp,
              const std::string& dir, std::int32_t rows, int run) {
    tmp.write(dir + "/readings.csv", bench::readings_sheet(rows, 101 + run));
    const std::string sheet = tmp.file(dir + "/readings.csv");
    support::child_process c({.argv = {program, "-O", "csv", "bills", sheet},
                              .folder = tmp.file(dir + "/register"),
                              .whole_input = std::string()});
    const support::exit_status status = c.finish(support::deadline_after(std::chrono::minutes(5)));
    if (!status.exited_with(0) || c.output().size() < static_cast<std::size_t>(rows) * 20)
        support::fail("the import did not make its bills (" + status.describe() +
                      "): " + c.errors());
    return c.usage().ru_maxrss;  // KiB on Linux
}

int probe(const std::string& program) {
    support::scratch_folder tmp("bench");
    std::vector<std::string> dirs;
    for (std::int32_t n : register_sizes) {
        dirs.push_back(std::to_string(n));
        tmp.make_folder(dirs.back());
        bench::make_data_folder(tmp.make_folder(dirs.back() + "/register"), n);
    }
    std::printf(
        "Peak resident memory of tessarin-import, readings into a register (ru_maxrss, KiB; "
        "min..max "
        "of %d runs)\n",
        runs);
    std::printf("  %-14s %18s %18s %12s\n", "sheet", "10^6 records", "10^7 records", "growth");
    long lowest[2] = {0, 0};
    for (std::size_t s = 0; s < 2; ++s) {
        long lo[2] = {1L << 40, 1L << 40}, hi[2] = {0, 0};
        for (int run = 0; run < runs; ++run) {
            for (std::size_t r = 0; r < 2; ++r) {
                const long kib = peak_kib(program, tmp, dirs[r], sheet_rows[s], run);
                lo[r] = std::min(lo[r], kib);
                hi[r] = std::max(hi[r], kib);
            }
        }
        lowest[s] = lo[0];
        const long growth = hi[1] - lo[0];
        std::printf("  %-14s %8ld..%-8ld %8ld..%-8ld %8ld KiB\n",
                    (std::to_string(sheet_rows[s]) + " rows").c_str(), lo[0], hi[0], lo[1], hi[1],
                    growth);
        std::printf(
            "TARGET import memory growth 10^6 -> 10^7 records, %d rows | %ld KiB | < %ld KiB | "
            "%s\n",
            sheet_rows[s], growth, limit_kib, growth < limit_kib ? "met" : "MISSED");
    }
    const double per_row = static_cast<double>(lowest[1] - lowest[0]) * 1024.0 /
                           static_cast<double>(sheet_rows[1] - sheet_rows[0]);
    std::printf("  each row of the sheet: about %.0f bytes\n", per_row);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The output of a large listing, taken in here, goes back to the system
    // at once rather than staying in the heap a child shares until it starts.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    return bench::guarded_main("import_memory_probe", [&] {
        if (argc != 2) support::fail("usage: import_memory_probe TESSARIN-IMPORT");
        return probe(argv[1]);
    });
}
