// memory_probe TESSARIN: peak resident memory of the real program for each
// operation, on a folder of 1,000 records and on one of 1,000,000. The
// program's memory must not grow with the files by 1 MiB or more.
// The login uses sha512crypt at its fewest rounds: a memory-hard hash
// (yescrypt) would raise the peak above anything an operation might use and
// so hide it.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "record_files.hpp"

namespace {

constexpr long small_records = 1000;
constexpr long large_records = 1000000;
constexpr int runs = 3;
constexpr long limit_kib = 1024;

struct session {
    const char* name;
    std::string (*keys)(long n, int run);  // what the operator types after the login
    const char* expected;                  // proof that the operation did its work
};

std::string num(long n) { return std::to_string(n); }

const session sessions[] = {
    {"login and exit", [](long, int) { return std::string("5\n"); }, "login successfull"},
    {"display last bill", [](long n, int) { return "3\n" + num(n) + "\n" + num(n) + "\n5\n"; },
     "Electricity Bill"},
    {"bill last customer", [](long n, int) { return "2\n" + num(n) + "\n100\n5\n"; },
     "Bill has been generated successfully."},
    {"add customer", [](long, int) { return std::string("1\nNew Customer\n3.5\n5\n"); },
     "Record added successfully."},
    // Each run deletes another of the last bills, so every run drops one.
    {"delete a last bill", [](long n, int run) { return "4\n" + num(n - run) + "\n5\n"; },
     "DELETED successfully."},
};

long peak_kib(const std::string& program, const std::string& dir, const session& s, long n, int run) {
    bench::child c(program, dir);
    c.send(std::string(bench::bench_user) + " " + bench::bench_password + "\n" + s.keys(n, run));
    int exit_status = 0;
    struct rusage usage = c.finish(exit_status);
    if (exit_status != 0 || c.output().find(s.expected) == std::string::npos) {
        bench::die(std::string(s.name) + ": the program did not do it; it wrote:\n" + c.output());
    }
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) bench::die("usage: memory_probe TESSARIN");
    const std::string program = argv[1];
    bench::temp_dir tmp;
    std::vector<std::string> dirs;
    for (long n : {small_records, large_records}) {
        std::string dir = tmp.path() + "/" + std::to_string(n);
        if (::mkdir(dir.c_str(), 0700) < 0) bench::die("mkdir " + dir + ": " + std::strerror(errno));
        bench::make_data_folder(dir, static_cast<std::int32_t>(n));
        bench::write_settings(dir, "$6$", 1000);
        dirs.push_back(dir);
    }

    std::printf("Peak resident memory of tessarin (ru_maxrss, KiB; min..max of %d runs)\n", runs);
    std::printf("  %-20s %16s %16s %10s\n", "operation", "1,000 records", "1,000,000 rec.", "growth");
    for (const session& s : sessions) {
        long lo[2] = {1L << 40, 1L << 40};
        long hi[2] = {0, 0};
        for (int run = 0; run < runs; ++run) {
            for (int i = 0; i < 2; ++i) {
                long kib = peak_kib(program, dirs[i], s, i == 0 ? small_records : large_records, run);
                lo[i] = std::min(lo[i], kib);
                hi[i] = std::max(hi[i], kib);
            }
        }
        // The largest peak on the big folder against the smallest on the small one.
        long growth = hi[1] - lo[0];
        bool met = growth < limit_kib;
        std::printf("  %-20s %7ld..%-7ld %7ld..%-7ld %7ld KiB\n", s.name, lo[0], hi[0], lo[1], hi[1],
                    growth);
        std::printf("TARGET memory growth 1,000 -> 1,000,000 records, %s | %ld KiB | < %ld KiB | %s\n",
                    s.name, growth, limit_kib, met ? "met" : "MISSED");
    }
    return 0;
}
