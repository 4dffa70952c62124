// The storage code against the plain system calls, on the same files in the
// same run. The bounds are what a clerk waits for, beside the least that
// work could cost: a search within 1.3x reading the file (read(2) into
// 1 MiB), a deletion of one bill from 1,000,000 within 1.5x a safe copy
// (copy, fsync, rename, folder fsync); a bill for the last of 1,000,000
// customers within 1.25x one read of the customer file beside the same
// counter and append; a rename and a reprice --bills of a customer of
// 1,000,000, with as many bills, within 1.25x a safe copy of both files
// over themselves; 100 displays at 10,000 bills within 2x 100 reads of the
// bill file. The record
// append is shown beside one write and fsync, and the folder lock that
// every change takes beside the file work of a registration it guards.
//   storage_bench [--table=FILE] [benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baselines.hpp"
#include "bench_report.hpp"
#include "edit/customer_edit.hpp"
#include "guarded_main.hpp"
#include "record_files.hpp"
#include "storage/bill_rewrite.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/customer_place.hpp"
#include "storage/folder_lock.hpp"
#include "storage/record_append.hpp"
#include "storage/records.hpp"
#include "storage/searches.hpp"
#include "support/failure.hpp"
#include "support/scratch_folder.hpp"

using namespace storage;

namespace {

const std::vector<long> sizes = {1000, 10000, 100000, 300000, 1000000};
constexpr long target_records = 1000000;
constexpr long display_records = 10000;
constexpr const char* append_file = "append.txt";
constexpr const char* copy_file = "copy.txt";

struct folder {
    std::string path;
    off_t customer_bytes = 0;
    off_t bill_bytes = 0;
};

std::string data_root;

// Moves into the folder of the benchmark's size: the deletion works on
// fixed names in the current folder, like the program does.
folder enter(benchmark::State& state) {
    folder f;
    f.path = data_root + "/" + std::to_string(state.range(0));
    if (::chdir(f.path.c_str()) < 0) support::fail_errno("chdir " + f.path);
    f.customer_bytes = bench::file_size(customer_file);
    f.bill_bytes = bench::file_size(bill_file);
    return f;
}

void set_throughput(benchmark::State& state, off_t bytes, long records) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// What generate_bill does to find the customer: the first record with the
// number, decoded whole once found.
void scan_customers(benchmark::State& state) {
    folder f = enter(state);
    const auto last = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        result<std::optional<customer>> found = find_customer(last);
        if (!found.ok() || !found.value) {
            state.SkipWithError("the last customer was not found");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    set_throughput(state, f.customer_bytes, state.range(0));
}

// What display_bill does: the first bill with both numbers.
void scan_bills(benchmark::State& state) {
    folder f = enter(state);
    const auto last = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        result<std::optional<bill>> found = find_bill(last, last);
        if (!found.ok() || !found.value) {
            state.SkipWithError("the last bill was not found");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    set_throughput(state, f.bill_bytes, state.range(0));
}

void raw_read(benchmark::State& state, const char* path, bool bills) {
    folder f = enter(state);
    bench::buffer buf = bench::baseline_buffer();
    for (auto _ : state) benchmark::DoNotOptimize(bench::raw_read(path, buf.get()));
    set_throughput(state, bills ? f.bill_bytes : f.customer_bytes, state.range(0));
}

void read_customers(benchmark::State& state) {
    raw_read(state, customer_file, false);
}
void read_bills(benchmark::State& state) {
    raw_read(state, bill_file, true);
}

// A deletion of a number no bill carries copies every record: the file
// stays the same from one iteration to the next.
void rewrite_bills(benchmark::State& state) {
    folder f = enter(state);
    for (auto _ : state) {
        result<dropped_bills> r = drop_bills(0);
        if (!r.ok() || !r.value.replaced || r.value.count != 0) {
            state.SkipWithError(describe(r.error).c_str());
            break;
        }
    }
    set_throughput(state, f.bill_bytes, state.range(0));
}

void copy_bills(benchmark::State& state) {
    folder f = enter(state);
    bench::buffer buf = bench::baseline_buffer();
    for (auto _ : state) bench::safe_copy(bill_file, copy_file, buf.get());
    set_throughput(state, f.bill_bytes, state.range(0));
}

bill_image new_bill(long n) {
    bill b;
    b.number = static_cast<std::int32_t>(n + 1);
    b.customer_number = 1;
    b.name = make_name("new customer");
    b.price = 2.5f;
    b.units = 7;
    return encode(b);
}

// Appends go to a copy of the bill file, so that the scans keep their last
// record; the copy grows by a few hundred records at most.
void append_bill(benchmark::State& state) {
    enter(state);
    bill_image image = new_bill(state.range(0));
    for (auto _ : state) {
        record_appender appender;
        status s = appender.open(append_file, bill_layout::size);
        if (s.ok()) s = appender.append(image.data());
        if (!s.ok()) {
            state.SkipWithError(describe(s).c_str());
            break;
        }
    }
    set_throughput(state, bill_layout::size, 1);
}

void plain_append(benchmark::State& state) {
    enter(state);
    bill_image image = new_bill(state.range(0));
    for (auto _ : state) bench::plain_append(append_file, image.data(), image.size());
    set_throughput(state, bill_layout::size, 1);
}

// The bill, the corrections and the lock each work in a folder of their
// own, so that they leave the scans' files as they are.
const std::string bill_folder = "bill";
const std::string edit_folder = "edit";
constexpr long bills_beside_customers = 1000;

void enter_own_folder(const std::string& name) {
    std::string path = data_root + "/" + name;
    if (::chdir(path.c_str()) < 0) support::fail_errno("chdir " + path);
}

// The bill's number issued and its record appended, each under the lock,
// as generate_bill does it; what went wrong, or nothing.
std::string issue_and_append(bill& b, customer_place* place) {
    folder_lock lock;
    status s = lock.acquire(".", folder_lock::kind::exclusive);
    if (!s.ok()) return describe(s);
    result<std::int32_t> number = issue_bill_number();
    b.number = number.value;
    lock.release();
    if (!number.ok()) return describe(number.error);
    if (s = lock.acquire(".", folder_lock::kind::exclusive); !s.ok()) return describe(s);
    if (place != nullptr) {
        // The customer read again, under the lock of the append.
        result<std::optional<customer>> again = place->find_again();
        if (!again.ok()) return describe(again.error);
        if (!again.value) return "the last customer was not found again";
        b.name = again.value->name;
        b.price = again.value->price;
    }
    record_appender bills;
    s = bills.open(bill_file, bill_layout::size);
    if (s.ok()) s = bills.append(encode(b).data());
    return s.ok() ? "" : describe(s);
}

bill bill_of_last(const benchmark::State& state) {
    bill b;
    b.customer_number = static_cast<std::int32_t>(state.range(0));
    b.name = make_name("customer " + std::to_string(b.customer_number));
    b.price = 2.5f;
    b.units = 60;
    return b;
}

// A bill for the last customer, its file work as generate_bill does it:
// the customer found, the number issued, the customer read again and the
// bill appended.
void make_bill(benchmark::State& state) {
    enter_own_folder(bill_folder);
    bill b = bill_of_last(state);
    for (auto _ : state) {
        customer_place place;
        result<std::optional<customer>> found = place.find(b.customer_number);
        std::string trouble = !found.ok()    ? describe(found.error)
                              : !found.value ? "the last customer was not found"
                                             : issue_and_append(b, &place);
        if (!trouble.empty()) {
            state.SkipWithError(trouble.c_str());
            break;
        }
    }
}

// One plain read of the customer file beside the same counter and append.
void read_count_append(benchmark::State& state) {
    enter_own_folder(bill_folder);
    bench::buffer buf = bench::baseline_buffer();
    bill b = bill_of_last(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::raw_read(customer_file, buf.get()));
        if (std::string trouble = issue_and_append(b, nullptr); !trouble.empty()) {
            state.SkipWithError(trouble.c_str());
            break;
        }
    }
}

// A correction of the last customer that changes both files each time: the
// name, or the price on the customer and its bill, goes back and forth.
void correct(benchmark::State& state, edit::action what) {
    enter_own_folder(edit_folder);
    const auto last = static_cast<std::int32_t>(state.range(0));
    edit::request r;
    r.what = what;
    r.customer = last;
    r.bills = what == edit::action::reprice;
    // Kept from one run of the benchmark to the next, as the files are.
    static bool back = false;
    for (auto _ : state) {
        back = !back;
        r.name = make_name(back ? "someone else" : "customer " + std::to_string(last));
        r.price = back ? 3.5f : 2.5f;
        std::string trouble;
        edit::correct_customer(r, [&](const edit::outcome& o) {
            if (!o.error.ok()) trouble = describe(o.error);
            if (!o.done() || !o.customers_replaced || !o.bills_replaced)
                trouble += " (both files not replaced)";
        });
        if (!trouble.empty()) {
            state.SkipWithError(trouble.c_str());
            break;
        }
    }
    set_throughput(state, bench::file_size(customer_file) + bench::file_size(bill_file),
                   2 * state.range(0));
}

void rename_customer(benchmark::State& state) {
    correct(state, edit::action::rename);
}
void reprice_bills(benchmark::State& state) {
    correct(state, edit::action::reprice);
}

// Both files read and replaced safely, each over itself.
void replace_both(benchmark::State& state) {
    enter_own_folder(edit_folder);
    bench::buffer buf = bench::baseline_buffer();
    for (auto _ : state) {
        bench::safe_copy(customer_file, customer_file, buf.get());
        bench::safe_copy(bill_file, bill_file, buf.get());
    }
    set_throughput(state, bench::file_size(customer_file) + bench::file_size(bill_file),
                   2 * state.range(0));
}

// A clerk's displays one after another, in one process.
constexpr int displays = 100;

void display_bills(benchmark::State& state) {
    enter(state);
    const auto last = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < displays; ++i) {
            result<std::optional<bill>> found = find_bill(last, last);
            if (!found.ok() || !found.value) {
                state.SkipWithError("the last bill was not found");
                return;
            }
            benchmark::DoNotOptimize(found);
        }
    }
}

void read_bills_again(benchmark::State& state) {
    enter(state);
    bench::buffer buf = bench::baseline_buffer();
    for (auto _ : state) {
        for (int i = 0; i < displays; ++i)
            benchmark::DoNotOptimize(bench::raw_read(bill_file, buf.get()));
    }
}

// The lock and the registration work in a folder of their own, so that the
// registrations leave the scans' files as they are.
constexpr long register_customers = 1000;
const std::string register_folder = "register";

void enter_register_folder() {
    std::string path = data_root + "/" + register_folder;
    if (::chdir(path.c_str()) < 0) support::fail_errno("chdir " + path);
}

// What every change does around its file work: open the working folder,
// flock it exclusively, unlock and close.
void lock_folder(benchmark::State& state) {
    enter_register_folder();
    for (auto _ : state) {
        folder_lock lock;
        status s = lock.acquire(".", folder_lock::kind::exclusive);
        if (!s.ok()) {
            state.SkipWithError(describe(s).c_str());
            break;
        }
        lock.release();
    }
}

// The file work of a registration, as add_customer does it inside the lock:
// open cust.txt, issue the next number (its counter replaced and flushed),
// append the record and flush it.
void register_customer(benchmark::State& state) {
    enter_register_folder();
    customer c;
    c.name = make_name("new customer");
    c.price = 2.5f;
    for (auto _ : state) {
        record_appender customers;
        status s = customers.open(customer_file, customer_layout::size);
        if (s.ok()) {
            result<std::int32_t> number = issue_customer_number();
            s = number.error;
            c.number = number.value;
        }
        if (s.ok()) s = customers.append(encode(c).data());
        if (!s.ok()) {
            state.SkipWithError(describe(s).c_str());
            break;
        }
    }
}

std::string make_own_folder(const std::string& name) {
    std::string dir = data_root + "/" + name;
    if (::mkdir(dir.c_str(), 0700) < 0) support::fail_errno("mkdir " + dir);
    return dir;
}

void make_folders() {
    const std::string register_dir = make_own_folder(register_folder);
    bench::make_data_folder(register_dir, static_cast<std::int32_t>(register_customers));
    // The bill's customers, beside a few bills that its appends grow.
    const std::string bill_dir = make_own_folder(bill_folder);
    bench::make_data_folder(bill_dir, static_cast<std::int32_t>(bills_beside_customers));
    bench::write_customers(bill_dir + "/" + customer_file,
                           static_cast<std::int32_t>(target_records));
    bench::make_data_folder(make_own_folder(edit_folder),
                            static_cast<std::int32_t>(target_records));
    for (long n : sizes) {
        std::string dir = data_root + "/" + std::to_string(n);
        if (::mkdir(dir.c_str(), 0700) < 0) support::fail_errno("mkdir " + dir);
        bench::make_data_folder(dir, static_cast<std::int32_t>(n));
        bench::write_bills(dir + "/" + append_file, static_cast<std::int32_t>(n));
    }
}

void register_all() {
    using fn = void (*)(benchmark::State&);
    const std::pair<const char*, fn> all[] = {
        {"scan/customers", scan_customers}, {"read/customers", read_customers},
        {"scan/bills", scan_bills},         {"read/bills", read_bills},
        {"rewrite/bills", rewrite_bills},   {"safe_copy/bills", copy_bills},
        {"append/bills", append_bill},      {"plain_append/bills", plain_append},
    };
    auto add = [](const char* name, fn run) {
        auto* b =
            benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMicrosecond)->UseRealTime();
        b->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
        b->ComputeStatistics("max", [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        });
        return b;
    };
    for (const auto& [name, run] : all) {
        auto* b = add(name, run);
        for (long n : sizes) b->Arg(n);
    }
    add("lock/folder", lock_folder)->Arg(register_customers);
    add("register/customer", register_customer)->Arg(register_customers);
    // Three flushes each: longer repetitions, so that a slow flush on a
    // busy disk weighs less.
    add("bill/last_customer", make_bill)->Arg(target_records)->MinTime(0.25);
    add("read_count_append/customers", read_count_append)->Arg(target_records)->MinTime(0.25);
    add("rename/customer", rename_customer)->Arg(target_records);
    add("reprice_bills/customer", reprice_bills)->Arg(target_records);
    add("replace_both/files", replace_both)->Arg(target_records);
    add("display_100/bills", display_bills)->Arg(display_records);
    add("read_100/bills", read_bills_again)->Arg(display_records);
}

// Our flags out, and the defaults for a short run with repetitions in,
// unless the command line sets them.
std::vector<char*> arguments(int argc, char** argv, std::string& table) {
    static std::vector<std::string> defaults = {
        "--benchmark_repetitions=15",
        "--benchmark_min_time=0.05",
        "--benchmark_enable_random_interleaving=true",
    };
    std::vector<char*> args = bench::default_flags(argc, argv, defaults);
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--table=")) {
            table = a.substr(8);
        } else {
            args.push_back(argv[i]);
        }
    }
    args.push_back(nullptr);
    return args;
}

int run(int argc, char** argv) {
    // The program's allocator ends up serving a read buffer's size from a
    // fresh mapping each time (the block asked for on an alignment is a
    // little larger than the one given back); this process's would learn
    // from its first and hide what a search that took a buffer of its own
    // would cost. So it is held at the default threshold for good.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::string table;
    std::vector<char*> args = arguments(argc, argv, table);
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    bench::collecting_reporter reporter;
    {
        support::scratch_folder dir("bench");
        // The benchmarks move between the size folders; back here after.
        support::current_folder_change here(dir.path());
        data_root = dir.path();
        make_folders();
        register_all();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }

    const std::vector<bench::comparison> comparisons = {
        {"scan/customers", "read/customers", false, 1.3},
        {"scan/bills", "read/bills", false, 1.3},
        {"rewrite/bills", "safe_copy/bills", false, 1.5},
        {"append/bills", "plain_append/bills", false, 0},
    };
    bench::print_ratios(reporter, comparisons, sizes, target_records);
    // The lock's whole cost, beside the registration it guards.
    bench::print_ratios(reporter, {{"lock/folder", "register/customer", false, 0.01}},
                        {register_customers}, register_customers);
    bench::print_ratios(reporter,
                        {{"bill/last_customer", "read_count_append/customers", false, 1.25},
                         {"rename/customer", "replace_both/files", false, 1.25},
                         {"reprice_bills/customer", "replace_both/files", false, 1.25}},
                        {target_records}, target_records);
    bench::print_ratios(reporter, {{"display_100/bills", "read_100/bills", false, 2.0}},
                        {display_records}, display_records);
    if (!table.empty()) bench::write_table(reporter, table);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("storage_bench", [&] { return run(argc, argv); });
}
