// memory_probe TESSARIN: peak resident memory of the real program for each
// operation, on a folder of 1,000 records and on one of 1,000,000. The
// program's memory must not grow with the files by 1 MiB or more.
// The login uses sha512crypt at its fewest rounds: a memory-hard hash
// (yescrypt) would raise the peak above anything an operation might use and
// so hide it.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "guarded_main.hpp"
#include "peak_range.hpp"
#include "record_files.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/program_texts.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr long small_records = 1000;
constexpr long large_records = 1000000;
constexpr int runs = 3;
constexpr long limit_kib = 1024;

struct session {
    const char* name;
    std::string (*keys)(long n, int run);  // what the operator types after the login
    std::string_view expected;             // proof that the operation did its work
};

std::string num(long n) {
    return std::to_string(n);
}

const session sessions[] = {
    {"login and exit", [](long, int) { return std::string("5\n"); }, texts::welcome},
    {"display last bill", [](long n, int) { return "3\n" + num(n) + "\n" + num(n) + "\n5\n"; },
     texts::bill},
    {"bill last customer", [](long n, int) { return "2\n" + num(n) + "\n100\n5\n"; },
     texts::generated_done},
    {"add customer", [](long, int) { return std::string("1\nNew Customer\n3.5\n5\n"); },
     texts::added_done},
    // Each run deletes another of the last bills, so every run drops one.
    {"delete a last bill", [](long n, int run) { return "4\n" + num(n - run) + "\n5\n"; },
     texts::deleted_end},
};

long peak_kib(const std::string& program, const std::string& dir, const session& s, long n,
              int run) {
    support::child_process c({.argv = {program}, .folder = dir});
    c.send(bench::bench_login.user + " " + bench::bench_login.password + "\n" + s.keys(n, run));
    support::exit_status status = c.finish(support::deadline_after(support::hang_limit));
    if (!status.exited_with(0) || c.output().find(s.expected) == std::string::npos) {
        support::fail(std::string(s.name) + ": the program did not do it (" + status.describe() +
                      "); it wrote:\n" + c.output() + c.errors());
    }
    return c.usage().ru_maxrss;  // KiB on Linux
}

int probe(const std::string& program) {
    support::scratch_folder tmp("bench");
    std::vector<std::string> dirs;
    for (long n : {small_records, large_records}) {
        std::string dir = tmp.make_folder(std::to_string(n));
        bench::make_data_folder(dir, static_cast<std::int32_t>(n));
        support::write_login_settings(
            dir + "/tessarin.conf",
            support::login_settings_text(bench::bench_login, {"$6$", 1000}));
        dirs.push_back(dir);
    }

    std::printf("Peak resident memory of tessarin (ru_maxrss, KiB; min..max of %d runs)\n", runs);
    std::printf("  %-20s %16s %16s %10s\n", "operation", "1,000 records", "1,000,000 rec.",
                "growth");
    for (const session& s : sessions) {
        bench::peak_range r = bench::measure_peaks(runs, [&](std::size_t i, int run) {
            return peak_kib(program, dirs[i], s, i == 0 ? small_records : large_records, run);
        });
        long growth = r.growth();
        bool met = growth < limit_kib;
        std::printf("  %-20s %7ld..%-7ld %7ld..%-7ld %7ld KiB\n", s.name, r.lo[0], r.hi[0], r.lo[1],
                    r.hi[1], growth);
        std::printf(
            "TARGET memory growth 1,000 -> 1,000,000 records, %s | %ld KiB | < %ld KiB | %s\n",
            s.name, growth, limit_kib, met ? "met" : "MISSED");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("memory_probe", [&] {
        if (argc != 2) support::fail("usage: memory_probe TESSARIN");
        return probe(argv[1]);
    });
}
