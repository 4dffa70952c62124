#include "report/check/check.hpp"

#include <barrier>
#include <cerrno>
#include <cinttypes>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console/screen_name.hpp"
#include "report/check/check_records.hpp"
#include "report/check/customer_table.hpp"
#include "report/check/findings.hpp"
#include "report/check/number_tally.hpp"
#include "report/formats/number_text.hpp"
#include "report/messages.hpp"
#include "storage/counters.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"

namespace report {
namespace {

// Below this many records a stretch is not worth a thread of its own. On
// files of 1,000,000 records eight threads were a little faster than four,
// and twelve slower: they share the memory they copy the files through.
constexpr std::uint64_t records_per_thread = std::uint64_t{1} << 17;
constexpr std::size_t most_threads = 8;
// Stretches start on whole pages of the file for both record sizes.
constexpr std::uint64_t stretch_step = 1024;

struct context {
    findings& found;
    check_result& result;

    void add(const char* file, const std::string& problem) { found.add(file, problem); }
    void failed(const storage::status& s) {
        complain(what_happened(s));
        result.incomplete = true;
    }
    // Writes out what a stretch found; false when it could not read all.
    bool take(const stretch_findings& stretch) {
        for (const finding& f : stretch.found) add(f.file, f.problem);
        if (stretch.failure.ok()) return true;
        failed(stretch.failure);
        return false;
    }
};

// Whether a data file can be read; a file that cannot is reported here.
bool readable(context& ctx, const snapshot_file& f) {
    if (f.problem.ok()) return true;
    if (storage::is_not_plain_file(f.problem)) {
        ctx.add(f.path, "is not a plain file");
    } else {
        ctx.failed(f.problem);
    }
    return false;
}

void check_tail(context& ctx, const snapshot_file& f, std::size_t record_size) {
    const std::uint64_t tail = f.size % record_size;
    if (tail == 0) return;
    ctx.add(f.path, finding_text(
                        "ends in a partial record of %" PRIu64 " bytes (a write cut short)", tail));
}

// The whole records of f, divided among its opens.
std::vector<stretch> stretches_of(snapshot_file& f, std::size_t record_size) {
    const std::uint64_t records = f.size / record_size;
    const std::size_t opens = 1 + f.more.size();
    const std::uint64_t each = (records / opens + stretch_step - 1) / stretch_step * stretch_step;
    std::vector<stretch> out;
    for (std::size_t i = 0; i < opens; ++i) {
        const std::uint64_t first = std::min(records, i * each);
        const std::uint64_t last = i + 1 == opens ? records : std::min(records, first + each);
        out.push_back({f.path, i == 0 ? &f.file : &f.more[i - 1], first, last - first});
    }
    return out;
}

bool out_of_memory(context& ctx, const char* path) {
    ctx.failed(storage::status::failure("keep the numbers of", path, ENOMEM));
    return false;
}

// Both record files, read in stretches: each thread reads its stretch of
// cust.txt, waits until every stretch of it is read and the table is
// sealed, then reads its stretch of bill1.txt. What they find is written
// out afterwards, in file order.
class record_check {
  public:
    record_check(snapshot_file& customers, bool customers_readable, snapshot_file& bills,
                 bool bills_readable)
        : customers_(customers), bills_(bills) {
        if (customers_readable)
            customer_stretches_ = stretches_of(customers, storage::customer_layout::size);
        if (bills_readable) bill_stretches_ = stretches_of(bills, storage::bill_layout::size);
        customer_found_.resize(customer_stretches_.size());
        bill_found_.resize(bill_stretches_.size());
        readers_.resize(
            std::max<std::size_t>(1, std::max(customer_stretches_.size(), bill_stretches_.size())));
    }

    // Sizes the table and the tallies; false when there is no memory (said).
    bool prepare(context& ctx) {
        if (!table_.reserve(customers_.size / storage::customer_layout::size)) {
            return out_of_memory(ctx, customers_.path);
        }
        for (const stretch& s : customer_stretches_) {
            fillers_.emplace_back(table_, static_cast<std::size_t>(s.first_record));
        }
        tallies_ = std::vector<number_tally>(bill_stretches_.size());
        for (number_tally& t : tallies_) {
            if (!t.reserve(bills_.size / storage::bill_layout::size))
                return out_of_memory(ctx, bills_.path);
        }
        return true;
    }

    void run() {
        const std::size_t count = readers_.size();
        std::barrier meeting(static_cast<std::ptrdiff_t>(count), [this]() noexcept { seal(); });
        std::vector<std::thread> threads;
        std::vector<std::size_t> mine = {0};
        for (std::size_t i = 1; i < count; ++i) {
            try {
                threads.emplace_back([this, &meeting, i] {
                    read_customers(i);
                    meeting.arrive_and_wait();
                    read_bills(i);
                });
            } catch (const std::system_error&) {
                mine.push_back(i);  // no thread: done here
            }
        }
        for (std::size_t i : mine) read_customers(i);
        for (std::size_t k = 1; k < mine.size(); ++k) meeting.arrive_and_drop();
        meeting.arrive_and_wait();
        for (std::size_t i : mine) read_bills(i);
        for (std::thread& t : threads) t.join();
    }

    // Writes out what cust.txt showed; false when it was not read whole.
    bool report_customers(context& ctx) {
        if (customer_stretches_.empty()) return false;
        bool whole = true;
        const customer_table::filler* before = nullptr;
        for (std::size_t i = 0; i < customer_stretches_.size(); ++i) {
            // Where one stretch meets the next, as within a stretch.
            const customer_table::filler& now = fillers_[i];
            if (before != nullptr && !now.empty() && now.first() <= before->last()) {
                ctx.add(customers_.path, not_rising(customer_stretches_[i].first_record + 1,
                                                    now.first(), before->last()));
            }
            whole = ctx.take(customer_found_[i]) && whole;
            if (!now.empty()) before = &now;
            if (!customer_found_[i].failure.ok()) break;
        }
        table_.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
            ctx.add(customers_.path,
                    finding_text("customer number %" PRId32 " is on %" PRIu64 " records", number,
                                 records));
        });
        return whole;
    }

    // Writes out what bill1.txt showed; false when it was not read whole.
    bool report_bills(context& ctx) {
        if (bill_stretches_.empty()) return false;
        bool whole = true;
        for (std::size_t i = 0; i < bill_stretches_.size(); ++i) {
            whole = ctx.take(bill_found_[i]) && whole;
            if (i > 0) tallies_[0].merge(tallies_[i]);
        }
        tallies_[0].for_each_repeat([&](std::int32_t number, std::uint64_t count) {
            ctx.add(bills_.path, finding_text("bill number %" PRId32 " is on %" PRIu64 " records",
                                              number, count));
        });
        return whole;
    }

    const customer_table& customers() const { return table_; }
    bool any_bill() const { return !tallies_.empty() && !tallies_[0].empty(); }
    std::int32_t highest_bill() const { return tallies_[0].highest(); }

  private:
    void read_customers(std::size_t i) {
        if (i < customer_stretches_.size()) {
            check_customer_stretch(customer_stretches_[i], readers_[i], fillers_[i],
                                   customer_found_[i]);
        }
    }
    void read_bills(std::size_t i) {
        if (i < bill_stretches_.size()) {
            check_bill_stretch(bill_stretches_[i], readers_[i], seen_, tallies_[i], bill_found_[i]);
        }
    }

    // Once every stretch of cust.txt is read: the table, up to the first
    // stretch that could not be read whole (then no bill is compared).
    void seal() {
        std::vector<const customer_table::filler*> in_order;
        bool whole = !customer_stretches_.empty();
        for (std::size_t i = 0; i < fillers_.size() && whole; ++i) {
            in_order.push_back(&fillers_[i]);
            whole = customer_found_[i].failure.ok();
        }
        table_.seal(in_order);
        // Kept for reading a customer again; the reader goes on to bill1.txt.
        if (!customer_stretches_.empty()) customer_file_ = std::move(readers_[0].handle());
        seen_.table = &table_;
        seen_.file = &customer_file_;
        seen_.path = customers_.path;
        seen_.known = whole;
    }

    snapshot_file& customers_;
    snapshot_file& bills_;
    std::vector<stretch> customer_stretches_;
    std::vector<stretch> bill_stretches_;
    customer_table table_;
    storage::file customer_file_;
    std::vector<customer_table::filler> fillers_;
    std::vector<stretch_findings> customer_found_;
    std::vector<stretch_findings> bill_found_;
    std::vector<number_tally> tallies_;
    std::vector<storage::record_reader> readers_;
    customers_seen seen_;
};

struct record_numbers {
    const char* path;  // the record file
    const char* what;  // "customer", "bill"
    bool known;        // the record file was read whole
    bool any;
    std::int32_t highest;
};

// A counter holds exactly the "%d" text the program writes, and is not
// behind the highest number of its records.
void check_counter(context& ctx, snapshot_file& counter, const record_numbers& records) {
    if (counter.missing) {
        if (records.known && records.any) {
            ctx.add(counter.path, finding_text("is missing, while %s has records", records.path));
        }
        return;
    }
    if (!readable(ctx, counter)) return;
    char content[32];
    storage::result<std::size_t> read = counter.file.read_full(content, sizeof content);
    if (!read.ok()) {
        ctx.failed(read.error);
        return;
    }
    const std::size_t got = read.value;
    const std::string_view stored(content, got);
    const std::optional<std::int32_t> value = storage::parse_counter(stored);
    char written[number_text_room];
    if (!value || stored != std::string_view(written, put_integer(written, *value))) {
        std::string shown;
        console::append_screen_name(shown, stored.substr(0, 20));
        ctx.add(counter.path,
                finding_text("is damaged: it holds \"%s%s\", not a number as the program writes it",
                             shown.c_str(), got > 20 ? "..." : ""));
        return;
    }
    if (records.known && records.any && *value < records.highest) {
        ctx.add(counter.path,
                finding_text("holds %" PRId32 ", behind the highest %s number %" PRId32 " in %s",
                             *value, records.what, records.highest, records.path));
    }
}

void check_leftover(context& ctx, const leftover& l, const char* left_by) {
    if (!l.problem.ok()) {
        ctx.failed(l.problem);
        return;
    }
    if (!l.present) return;
    ctx.add(l.path, finding_text("is left over from %s that did not finish", left_by));
    if (!l.plain) ctx.add(l.path, "is not a plain file");
}

}  // namespace

std::size_t check_readers(std::uint64_t size, std::size_t record_size) {
    const std::uint64_t records = size / record_size;
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const std::uint64_t by_size = std::max<std::uint64_t>(1, records / records_per_thread);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(by_size, std::min(cores, most_threads)));
}

check_result check_register(register_snapshot& snapshot, format f, output_stream& out) {
    check_result result;
    findings found(f, out);
    found.begin();
    context ctx{found, result};

    const bool customers_readable = readable(ctx, snapshot.customers);
    const bool bills_readable = readable(ctx, snapshot.bills);
    record_check records(snapshot.customers, customers_readable, snapshot.bills, bills_readable);
    const bool ran = records.prepare(ctx);
    if (ran) records.run();
    if (customers_readable) check_tail(ctx, snapshot.customers, storage::customer_layout::size);
    const bool customers_known = ran && records.report_customers(ctx);
    if (bills_readable) check_tail(ctx, snapshot.bills, storage::bill_layout::size);
    const bool bills_known = ran && records.report_bills(ctx);
    const customer_table& customers = records.customers();
    check_counter(ctx, snapshot.customer_counter,
                  {snapshot.customers.path, "customer", customers_known, !customers.empty(),
                   customers.highest()});
    check_counter(ctx, snapshot.bill_counter,
                  {snapshot.bills.path, "bill", bills_known, records.any_bill(),
                   records.any_bill() ? records.highest_bill() : 0});
    check_leftover(ctx, snapshot.bill_rewrite, "a bill deletion");
    check_leftover(ctx, snapshot.customer_counter_new, "a new customer number");
    check_leftover(ctx, snapshot.bill_counter_new, "a new bill number");

    found.finish();
    result.findings = found.count();
    return result;
}

}  // namespace report
