// import_bench --import PROGRAM [benchmark flags]: the whole-program time
// of 100,000 readings made into a register of 1,000,000 customers and
// 1,000,000 bills, beside the least that work must cost: one read(2) of
// cust.txt, and a safe copy of bill1.txt with the new records after it
// (copy, write, fsync, rename, folder fsync). Before each run the register
// is put back as it was by a link to a kept copy of its files, so no run
// writes anything back under the next one's measurement.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "baselines.hpp"
#include "bench_report.hpp"
#include "guarded_main.hpp"
#include "readings_sheet.hpp"
#include "record_files.hpp"
#include "storage/coding.hpp"
#include "storage/records.hpp"
#include "support/child_process.hpp"
#include "support/failure.hpp"
#include "support/scratch_folder.hpp"

namespace {

// Besides sizing the register, this is the benchmarks' argument, and so the size under which the
// reporter files their times.
constexpr long records = 1000000;
constexpr std::int32_t rows = 100000;
// Goes into both the sheet's readings and the baseline's new bills.
constexpr std::int32_t units = 120;

// What both benchmark bodies need to know, shared through the_setting because the library hands
// them only a State. arguments fills in program and run the rest, before any benchmark starts.
struct setting {
    std::string program;
    std::string folder;  // the register
    std::string kept;    // its files as made
    std::string sheet;
};

setting& the_setting() {
    static setting s;
    return s;
}

// The register's files as made, each name a new link to the kept file.
void put_back() {
    // A link shares the kept file's data, so this works only while the timed code replaces the
    // bill files by rename; writing in place would change the kept copy as well. The customer
    // files are not put back.
    const setting& s = the_setting();
    for (const char* name : {storage::bill_file, storage::bill_counter_file}) {
        const std::string at = s.folder + "/" + name;
        // link refuses an existing name, so the old one goes first. Before the first run there is
        // none, hence ENOENT is accepted.
        if (::unlink(at.c_str()) < 0 && errno != ENOENT) support::fail_errno("unlink " + at);
        if (::link((s.kept + "/" + name).c_str(), at.c_str()) < 0)
            support::fail_errno("link " + at);
    }
}

void import_readings(benchmark::State& state) {
    const setting& s = the_setting();
    // The shell takes s.program as $0 and the rest as $@. exec puts the program in the shell's
    // place, so the exit status seen is the program's own.
    const std::vector<std::string> argv = {"/bin/sh", "-c",    "exec \"$0\" \"$@\" >/dev/null",
                                           s.program, "bills", s.sheet};
    for (auto _ : state) {
        state.PauseTiming();
        put_back();
        state.ResumeTiming();
        const support::run_result r = support::run({.argv = argv, .folder = s.folder}, {});
        if (!r.clean_exit()) {
            // Marks the run as failed, which keeps its time out of the reporter's figures.
            state.SkipWithError(
                ("the import ended with " + r.describe_end() + ": " + r.errors).c_str());
            break;
        }
    }
}

// The bytes the baseline appends, one encoded bill per reading: bills 1000001 to 1100000 for
// customers 1 to 100000.
std::string new_records() {
    std::string bytes;
    for (std::int32_t i = 1; i <= rows; ++i) {
        storage::bill b{.number = static_cast<std::int32_t>(records) + i, .customer_number = i};
        b.name = storage::make_name("customer " + std::to_string(i));
        b.price = 2.5f;
        b.units = units;
        const storage::bill_image image = storage::encode(b);
        bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    }
    return bytes;
}

void read_and_safe_copy(benchmark::State& state) {
    const setting& s = the_setting();
    // Built once before the loop, so that encoding is not part of the baseline's time.
    const std::string added = new_records();
    bench::buffer buf = bench::baseline_buffer();
    // The baselines get bare file names, and safe_copy syncs the current folder. The change lasts
    // for the whole process, so the setting's paths must be absolute to go on working in later
    // repetitions.
    if (::chdir(s.folder.c_str()) < 0) support::fail_errno("chdir " + s.folder);
    for (auto _ : state) {
        state.PauseTiming();
        put_back();
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench::raw_read(storage::customer_file, buf.get()));
        // Source and target are the same name. The old file is read to its end before the rename
        // replaces that name, and the kept link still holds the old data.
        bench::safe_copy(storage::bill_file, storage::bill_file, buf.get(), added);
    }
}

void register_all() {
    struct timed {
        const char* name;
        void (*body)(benchmark::State&);
    };
    // These names must match those given to print_ratios in run, or the target is reported as not
    // measured.
    for (const timed& t : {timed{"import/readings", import_readings},
                           timed{"read_and_safe_copy/readings", read_and_safe_copy}}) {
        auto* b = benchmark::RegisterBenchmark(t.name, t.body);
        // One iteration makes each repetition a single sample. Neither body reads the argument; it
        // only completes the key, as in "import/readings/1000000".
        b->Arg(records)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

std::vector<char*> arguments(int argc, char** argv) {
    // Static because the returned pointers lead into these strings.
    static std::vector<std::string> defaults = {
        "--benchmark_repetitions=15",
        "--benchmark_enable_random_interleaving=true",
    };
    std::vector<char*> args = bench::default_flags(argc, argv, defaults);
    for (int i = 1; i < argc; ++i) {
        // An --import with nothing after it is passed on as an ordinary argument, and without an
        // earlier program the usage failure follows.
        if (std::string_view(argv[i]) == "--import" && i + 1 < argc) {
            the_setting().program = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    if (the_setting().program.empty()) support::fail("usage: import_bench --import PROGRAM");
    args.push_back(nullptr);
    return args;
}

int run(int argc, char** argv) {
    std::vector<char*> args = arguments(argc, argv);
    // Leaves out the closing null pointer, which is not an argument.
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    // Initialize has removed the flags it knows, so whatever remains is a mistake on the command
    // line.
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    bench::collecting_reporter reporter;
    {
        support::scratch_folder dir("bench");
        setting& s = the_setting();
        s.folder = dir.make_folder("register");
        s.kept = dir.make_folder("kept");
        // Made in the kept folder, not the register, which receives only links. Both lie in one
        // scratch folder, since a link cannot cross file systems.
        bench::make_data_folder(s.kept, static_cast<std::int32_t>(records));
        // Linked once for all runs; put_back supplies the bill files before each one.
        for (const char* name : {storage::customer_file, storage::customer_counter_file}) {
            if (::link((s.kept + "/" + name).c_str(), (s.folder + "/" + name).c_str()) < 0)
                support::fail_errno(std::string("link ") + name);
        }
        dir.write("readings.csv", bench::readings_sheet(rows, units));
        s.sheet = dir.file("readings.csv");
        register_all();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    // An import of 3 s beside a baseline of 2 s gives 1.5 and just meets the target. The returned
    // verdict is not used, so a miss shows in the printed line and the status stays 0.
    bench::print_ratios(reporter, {{"import/readings", "read_and_safe_copy/readings", false, 1.5}},
                        {records}, records);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("import_bench", [&] { return run(argc, argv); });
}
