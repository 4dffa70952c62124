#include "report/check/check.hpp"

#include <cerrno>
#include <cinttypes>
#include <new>
#include <string>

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

struct context {
    findings& found;
    check_result& result;

    void add(const char* file, const std::string& problem) { found.add(file, problem); }
    void failed(const storage::status& s) {
        complain(what_happened(s));
        result.incomplete = true;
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

// Whether every record of the file was read. A read that failed is said,
// and so is a table that found no memory.
template <class Read>
bool read_whole(context& ctx, const char* path, Read&& read) {
    storage::status s = storage::status::success();
    try {
        s = read();
    } catch (const std::bad_alloc&) {
        s = storage::status::failure("keep the numbers of", path, ENOMEM);
    }
    if (s.ok()) return true;
    ctx.failed(s);
    return false;
}

// cust.txt into the table; whether it was read whole.
bool check_customer_file(context& ctx, snapshot_file& f, customer_table& customers) {
    check_tail(ctx, f, storage::customer_layout::size);
    const bool whole = read_whole(ctx, f.path, [&] {
        customers.reserve(static_cast<std::size_t>(f.size / storage::customer_layout::size));
        return check_customers(f, customers, ctx.found);
    });
    customers.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
        ctx.add(f.path, finding_text("customer number %" PRId32 " is on %" PRIu64 " records",
                                     number, records));
    });
    return whole;
}

// bill1.txt, each bill beside its customer when cust.txt was read whole;
// whether it was read whole.
bool check_bill_file(context& ctx, snapshot_file& f, const customer_table* customers,
                     number_tally& numbers) {
    check_tail(ctx, f, storage::bill_layout::size);
    const bool whole = read_whole(ctx, f.path, [&] {
        numbers.reserve(f.size / storage::bill_layout::size);
        return check_bills(f, customers, numbers, ctx.found);
    });
    numbers.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
        ctx.add(f.path,
                finding_text("bill number %" PRId32 " is on %" PRIu64 " records", number, records));
    });
    return whole;
}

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

check_result check_register(register_snapshot& snapshot, format f, output_stream& out) {
    check_result result;
    findings found(f, out);
    found.begin();
    context ctx{found, result};

    const bool customers_readable = readable(ctx, snapshot.customers);
    const bool bills_readable = readable(ctx, snapshot.bills);
    customer_table customers;
    const bool customers_known =
        customers_readable && check_customer_file(ctx, snapshot.customers, customers);
    number_tally bill_numbers;
    const bool bills_known =
        bills_readable &&
        check_bill_file(ctx, snapshot.bills, customers_known ? &customers : nullptr, bill_numbers);
    check_counter(ctx, snapshot.customer_counter,
                  {snapshot.customers.path, "customer", customers_known, !customers.empty(),
                   customers.empty() ? 0 : customers.highest()});
    check_counter(ctx, snapshot.bill_counter,
                  {snapshot.bills.path, "bill", bills_known, !bill_numbers.empty(),
                   bill_numbers.empty() ? 0 : bill_numbers.highest()});
    check_leftover(ctx, snapshot.bill_rewrite, "a bill deletion");
    check_leftover(ctx, snapshot.customer_counter_new, "a new customer number");
    check_leftover(ctx, snapshot.bill_counter_new, "a new bill number");

    found.finish();
    result.findings = found.count();
    return result;
}

}  // namespace report
