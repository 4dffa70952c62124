#include "report/check.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/screen_name.hpp"
#include "report/customer_table.hpp"
#include "report/findings.hpp"
#include "report/messages.hpp"
#include "report/number_tally.hpp"
#include "report/number_text.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"

namespace report {
namespace {

// A little printf for the texts of findings, which are rare.
template <class... Args>
std::string text(const char* format, Args... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return {buf, n > 0 ? static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)) : 0};
}

std::string fixed6(float value) {
    char digits[number_text_room];
    return {digits, put_fixed6(digits, static_cast<double>(value))};
}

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
bool readable(context& ctx, snapshot_file& f) {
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
    ctx.add(f.path, text("ends in a partial record of %" PRIu64 " bytes (a write cut short)", tail));
}

// The faults of a stored name field: no zero byte within it, or bytes that
// a screen cannot show as they are.
void check_name(context& ctx, const char* file, const unsigned char* field, const std::string& whose) {
    storage::name_field name;
    std::memcpy(name.data(), field, name.size());
    const std::string_view stored = storage::name_text(name);
    if (stored.size() == name.size()) ctx.add(file, whose + " has no zero byte at its end");
    if (console::has_screen_controls(stored)) ctx.add(file, whose + " has control characters");
}

bool name_is_sound(const unsigned char* field) {
    const void* zero = std::memchr(field, '\0', storage::name_field_size);
    if (zero == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - field);
    return !console::has_screen_controls({reinterpret_cast<const char*>(field), length});
}

void report_repeats(context& ctx, const char* file, const char* what, number_tally& numbers) {
    numbers.for_each_repeat([&](std::int32_t number, std::size_t records) {
        ctx.add(file, text("%s number %" PRId32 " is on %zu records", what, number, records));
    });
}

// Reads cust.txt into the table, reporting as it goes.
void check_customers(context& ctx, snapshot_file& f, customer_table& table, number_tally& numbers) {
    storage::record_reader reader;
    const std::uint64_t size = f.size;
    if (storage::status s = reader.open(std::move(f.file), storage::customer_layout::size, size); !s.ok()) {
        ctx.failed(s);
        return;
    }
    std::uint64_t record = 0;
    std::int32_t before = 0;
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        const std::int32_t number = storage::customer_id_of(image);
        if (record > 1 && number <= before) {
            ctx.add(f.path, text("record %" PRIu64 " carries customer number %" PRId32
                                 ", not above the %" PRId32 " before it",
                                 record, number, before));
        }
        before = number;
        numbers.add(number);
        table.add(image);
        const unsigned char* name = image + storage::customer_layout::name;
        if (!name_is_sound(name)) {
            check_name(ctx, f.path, name,
                       text("the name of customer %" PRId32 " (record %" PRIu64 ")", number, record));
        }
        return false;
    });
    if (!s.ok()) ctx.failed(s);
    table.seal();
    report_repeats(ctx, f.path, "customer", numbers);
}

bool same_name(const unsigned char* a, const unsigned char* b) {
    if (std::memcmp(a, b, storage::name_field_size) == 0) return true;
    storage::name_field x;
    storage::name_field y;
    std::memcpy(x.data(), a, x.size());
    std::memcpy(y.data(), b, y.size());
    return storage::name_text(x) == storage::name_text(y);
}

// A bill against the customer it names: there must be one, with the same
// name and price. A name the bill shares with its customer was checked on
// the customer's record.
void check_bill_customer(context& ctx, const char* file, const unsigned char* image,
                         const customer_table& customers, bool customers_known, std::uint64_t record) {
    const std::int32_t number = storage::bill_id_of(image);
    const std::int32_t customer_number = storage::bill_customer_of(image);
    const unsigned char* name = image + storage::bill_layout::name;
    const unsigned char* customer = customers_known ? customers.find(customer_number) : nullptr;
    const auto bill_text = [&] { return text("bill %" PRId32 " (record %" PRIu64 ")", number, record); };
    if (customers_known && customer == nullptr) {
        ctx.add(file, text("%s is for customer %" PRId32 ", who is in no customer record",
                           bill_text().c_str(), customer_number));
    }
    if (customer != nullptr) {
        const unsigned char* customer_name = customer + storage::customer_layout::name;
        if (std::memcmp(name, customer_name, storage::name_field_size) == 0) {
            name = nullptr;
        } else if (!same_name(name, customer_name)) {
            ctx.add(file, text("%s carries another name than customer %" PRId32, bill_text().c_str(),
                               customer_number));
        }
        if (std::memcmp(image + storage::bill_layout::price, customer + storage::customer_layout::price,
                        4) != 0) {
            const float bill_price = storage::decode_float(image + storage::bill_layout::price);
            const float price = storage::decode_float(customer + storage::customer_layout::price);
            ctx.add(file, text("%s carries the price %s, customer %" PRId32 "'s is %s", bill_text().c_str(),
                               fixed6(bill_price).c_str(), customer_number, fixed6(price).c_str()));
        }
    }
    if (name != nullptr && !name_is_sound(name)) {
        check_name(ctx, file, name, "the name on " + bill_text());
    }
}

void check_bills(context& ctx, snapshot_file& f, const customer_table& customers, bool customers_known,
                 number_tally& numbers) {
    storage::record_reader reader;
    const std::uint64_t size = f.size;
    if (storage::status s = reader.open(std::move(f.file), storage::bill_layout::size, size); !s.ok()) {
        ctx.failed(s);
        return;
    }
    std::uint64_t record = 0;
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        numbers.add(storage::bill_id_of(image));
        check_bill_customer(ctx, f.path, image, customers, customers_known, record);
        return false;
    });
    if (!s.ok()) ctx.failed(s);
    report_repeats(ctx, f.path, "bill", numbers);
}

// A counter holds exactly the "%d" text the program writes, and is not
// behind the highest number of its records.
void check_counter(context& ctx, snapshot_file& counter, const char* record_path, bool records_known,
                   const number_tally& numbers, const char* what) {
    if (counter.missing) {
        if (records_known && !numbers.empty()) {
            ctx.add(counter.path, text("is missing, while %s has records", record_path));
        }
        return;
    }
    if (!readable(ctx, counter)) return;
    char content[32];
    std::size_t got = 0;
    if (storage::status s = counter.file.read_full(content, sizeof content, got); !s.ok()) {
        ctx.failed(s);
        return;
    }
    const std::string_view stored(content, got);
    const std::optional<std::int32_t> value = storage::parse_counter(stored);
    char written[number_text_room];
    if (!value || stored != std::string_view(written, put_integer(written, *value))) {
        std::string shown;
        console::append_screen_name(shown, stored.substr(0, 20));
        ctx.add(counter.path,
                text("is damaged: it holds \"%s%s\", not a number as the program writes it", shown.c_str(),
                     got > 20 ? "..." : ""));
        return;
    }
    if (records_known && !numbers.empty() && *value < numbers.highest()) {
        ctx.add(counter.path, text("holds %" PRId32 ", behind the highest %s number %" PRId32 " in %s",
                                   *value, what, numbers.highest(), record_path));
    }
}

void check_leftover(context& ctx, const leftover& l, const char* left_by) {
    if (!l.problem.ok()) {
        ctx.failed(l.problem);
        return;
    }
    if (!l.present) return;
    ctx.add(l.path, text("is left over from %s that did not finish", left_by));
    if (!l.plain) ctx.add(l.path, "is not a plain file");
}

}  // namespace

check_result check_register(register_snapshot& snapshot, format f, output_stream& out) {
    check_result result;
    findings found(f, out);
    found.begin();
    context ctx{found, result};

    customer_table customers;
    number_tally customer_numbers;
    const bool customers_known = readable(ctx, snapshot.customers);
    if (customers_known) {
        check_tail(ctx, snapshot.customers, storage::customer_layout::size);
        check_customers(ctx, snapshot.customers, customers, customer_numbers);
    }
    number_tally bill_numbers;
    const bool bills_known = readable(ctx, snapshot.bills);
    if (bills_known) {
        check_tail(ctx, snapshot.bills, storage::bill_layout::size);
        check_bills(ctx, snapshot.bills, customers, customers_known, bill_numbers);
    }
    check_counter(ctx, snapshot.customer_counter, snapshot.customers.path, customers_known,
                  customer_numbers, "customer");
    check_counter(ctx, snapshot.bill_counter, snapshot.bills.path, bills_known, bill_numbers, "bill");
    check_leftover(ctx, snapshot.bill_rewrite, "a bill deletion");
    check_leftover(ctx, snapshot.customer_counter_new, "a new customer number");
    check_leftover(ctx, snapshot.bill_counter_new, "a new bill number");

    found.finish();
    result.findings = found.count();
    return result;
}

}  // namespace report
