/*
 * Reads the register's record files, counters and leftover files and writes what is wrong with
 * them as findings, while a failure to read goes to complain() and marks the result incomplete.
 * The customers come first, because the bills are matched with their table of numbers and
 * fingerprints. Reading the two record files also gives the highest customer and bill numbers,
 * which the counters are compared with afterwards. A failed step does not stop the check: later
 * steps are told what is known and leave out comparisons that would need the rest.
 */
#include "report/check.hpp"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/screen_name.hpp"
#include "process/retry_on_eintr.hpp"
#include "report/customer_table.hpp"
#include "report/findings.hpp"
#include "report/messages.hpp"
#include "report/name_check.hpp"
#include "report/number_tally.hpp"
#include "report/number_text.hpp"
#include "report/record_fingerprint.hpp"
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
    // snprintf returns the length the whole text would have had, so it is held to the 255
    // characters that fit beside the zero byte: a text of 300 comes back as its first 255. A
    // negative return, for a formatting error, gives an empty string and not a huge unsigned
    // length.
    return {buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0};
}

std::string fixed6(float value) {
    char digits[number_text_room];
    return {digits, put_fixed6(digits, static_cast<double>(value))};
}

// The view is of the caller's copy, not of field, so copy must live as long as the view, and two
// names compared with each other need a copy each.
std::string_view stored_name(const unsigned char* field, storage::name_field& copy) {
    std::memcpy(copy.data(), field, copy.size());
    return storage::name_text(copy);
}

struct context {
    findings& found;
    check_result& result;

    void add(const char* file, const std::string& problem) { found.add(file, problem); }
    void failed(const storage::status& s) {
        complain(what_happened(s));
        result.incomplete = true;
    }
    // Returns false in every case, so that a step can end with it and count its file as not read
    // whole.
    bool out_of_memory(const char* path) {
        failed(storage::status::failure("keep the numbers of", path, ENOMEM));
        return false;
    }
};

// Whether a data file can be read; a file that cannot is reported here.
bool readable(context& ctx, const snapshot_file& f) {
    if (f.problem.ok()) return true;
    // Something other than a plain file at the path is a fault of the register, so it becomes a
    // finding and leaves the check complete. Other problems mean the file could not be judged.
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
void report_name(context& ctx, const char* file, const unsigned char* field, const std::string& whose) {
    storage::name_field copy;
    const std::string_view stored = stored_name(field, copy);
    if (stored.size() == copy.size()) ctx.add(file, whose + " has no zero byte at its end");
    if (console::has_screen_controls(stored)) ctx.add(file, whose + " has control characters");
}

// cust.txt, read into the table, reporting as it goes; false when it could
// not be read whole.
bool check_customers(context& ctx, snapshot_file& f, storage::record_reader& reader, customer_table& table) {
    const std::uint64_t size = f.size;
    // The open file moves into the caller's reader, which keeps it after this function returns;
    // read_customer later reads single records through that handle.
    if (storage::status s = reader.open(std::move(f.file), storage::customer_layout::size, size); !s.ok()) {
        ctx.failed(s);
        return false;
    }
    if (!table.reserve(size / storage::customer_layout::size)) return ctx.out_of_memory(f.path);
    std::uint64_t record = 0;
    std::int32_t before = 0;
    bool kept = true;
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        const std::int32_t number = storage::customer_id_of(image);
        // The first record has nothing before it, and before is then only its starting 0. The
        // comparison is with the neighbour, not with the highest so far, so 5, 2, 3 gives one
        // finding, for the 2. Equal neighbours are reported here and again among the repeats.
        if (record > 1 && number <= before) {
            ctx.add(f.path, text("record %" PRIu64 " carries customer number %" PRId32
                                 ", not above the %" PRId32 " before it",
                                 record, number, before));
        }
        before = number;
        kept = table.add(number, customer_fingerprint(image));
        const unsigned char* name = image + storage::customer_layout::name;
        if (!name_field_is_sound(name)) {
            report_name(ctx, f.path, name,
                        text("the name of customer %" PRId32 " (record %" PRIu64 ")", number, record));
        }
        return !kept;
    });
    // Sealing comes after the last add and before the table is asked for repeats here or searched
    // by check_bills. A scan that ended early gets here too, so repeats among the records it read
    // are still looked for.
    table.seal();
    table.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
        ctx.add(f.path, text("customer number %" PRId32 " is on %" PRIu64 " records", number, records));
    });
    if (!s.ok()) ctx.failed(s);
    // The visitor ends the scan when the table cannot take a record. That need not make s a
    // failure, so kept is tested on its own; otherwise a table with records missing could pass as
    // whole.
    if (!kept) return ctx.out_of_memory(f.path);
    return s.ok();
}

// The customers as check knows them: the table, and cust.txt still open to
// read a record again where a bill's fingerprint differs from its customer's.
struct customers_seen {
    const customer_table& table;
    storage::file& file;
    const char* path;
    // False when cust.txt was not read whole. Bills are then not looked up, as a customer missing
    // from the table might still be in the file.
    bool known;
};

// position counts records from 0 in file order, so position 3 starts after three whole records.
// pread takes its offset with the call and leaves the file's own position alone.
storage::status read_customer(customers_seen& customers, std::size_t position, storage::customer_image& image) {
    const auto offset = static_cast<off_t>(position * storage::customer_layout::size);
    const ssize_t got = process::retry_on_eintr(
        [&] { return ::pread(customers.file.fd(), image.data(), image.size(), offset); });
    if (got < 0) return storage::status::failure("read", customers.path, errno);
    // The file was cut short by another program since it was read.
    if (static_cast<std::size_t>(got) < image.size()) return storage::status::failure("read", customers.path, EIO);
    return storage::status::success();
}

// A bill whose fingerprint is not its customer's: said exactly what differs.
// A name the bill shares with its customer was checked on the customer's
// record.
void check_bill_against(context& ctx, const char* file, const unsigned char* image, customers_seen& customers,
                        std::size_t position, std::uint64_t record) {
    const std::int32_t number = storage::bill_id_of(image);
    const std::int32_t customer_number = storage::bill_customer_of(image);
    const std::string bill = text("bill %" PRId32 " (record %" PRIu64 ")", number, record);
    const unsigned char* name = image + storage::bill_layout::name;
    // Starts true so that the bill's name is examined for itself when there is no customer record
    // to share it with, or when the customers are not known.
    bool own_name = true;
    if (customers.known && position == customer_table::none) {
        ctx.add(file, text("%s is for customer %" PRId32 ", who is in no customer record", bill.c_str(),
                           customer_number));
    } else if (customers.known) {
        storage::customer_image customer;
        if (storage::status s = read_customer(customers, position, customer); !s.ok()) {
            ctx.failed(s);
            return;
        }
        storage::name_field a;
        storage::name_field b;
        own_name = stored_name(name, a) != stored_name(customer.data() + storage::customer_layout::name, b);
        if (own_name) {
            ctx.add(file, text("%s carries another name than customer %" PRId32, bill.c_str(), customer_number));
        }
        const float bill_price = storage::decode_float(image + storage::bill_layout::price);
        const float price = storage::decode_float(customer.data() + storage::customer_layout::price);
        // Bytes are compared, not values: a NaN matches a NaN of the same bits, while 0 and -0
        // count as different prices.
        if (std::memcmp(&bill_price, &price, sizeof price) != 0) {
            ctx.add(file, text("%s carries the price %s, customer %" PRId32 "'s is %s", bill.c_str(),
                               fixed6(bill_price).c_str(), customer_number, fixed6(price).c_str()));
        }
    }
    if (own_name && !name_field_is_sound(name)) report_name(ctx, file, name, "the name on " + bill);
}

bool check_bills(context& ctx, snapshot_file& f, customers_seen& customers, number_tally& numbers) {
    storage::record_reader reader;
    const std::uint64_t size = f.size;
    if (storage::status s = reader.open(std::move(f.file), storage::bill_layout::size, size); !s.ok()) {
        ctx.failed(s);
        return false;
    }
    numbers.reserve(size / storage::bill_layout::size);
    std::uint64_t record = 0;
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        numbers.add(storage::bill_id_of(image));
        // With unknown customers the table is not searched, and none sends the bill to
        // check_bill_against, which then looks at its name alone.
        const std::size_t position =
            customers.known ? customers.table.find(storage::bill_customer_of(image)) : customer_table::none;
        // The usual bill: the name and price of its customer, byte for byte.
        if (position != customer_table::none &&
            customers.table.fingerprint(position) == bill_fingerprint(image)) {
            return false;
        }
        check_bill_against(ctx, f.path, image, customers, position, record);
        return false;
    });
    numbers.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
        ctx.add(f.path, text("bill number %" PRId32 " is on %" PRIu64 " records", number, records));
    });
    if (!s.ok()) ctx.failed(s);
    return s.ok();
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
        // A register without records may lack its counter. If the records were not read whole,
        // nothing is said about the missing counter either.
        if (records.known && records.any) {
            ctx.add(counter.path, text("is missing, while %s has records", records.path));
        }
        return;
    }
    if (!readable(ctx, counter)) return;
    // A 32-bit number takes at most 11 characters with its sign, so a file too long for this
    // buffer still differs from the number written back below, although its end is not read.
    char content[32];
    std::size_t got = 0;
    if (storage::status s = counter.file.read_full(content, sizeof content, got); !s.ok()) {
        ctx.failed(s);
        return;
    }
    const std::string_view stored(content, got);
    const std::optional<std::int32_t> value = storage::parse_counter(stored);
    char written[number_text_room];
    // Writing the value back and comparing catches a text that might parse but is not how the
    // program writes it, such as "007" for 7. value is tested first, so an empty optional is not
    // dereferenced.
    if (!value || stored != std::string_view(written, put_integer(written, *value))) {
        std::string shown;
        console::append_screen_name(shown, stored.substr(0, 20));
        ctx.add(counter.path, text("is damaged: it holds \"%s%s\", not a number as the program writes it",
                                   shown.c_str(), got > 20 ? "..." : ""));
        return;
    }
    // A counter may be ahead of its records: with a highest number of 12, a counter of 12 or 15
    // passes and 11 is reported.
    if (records.known && records.any && *value < records.highest) {
        ctx.add(counter.path, text("holds %" PRId32 ", behind the highest %s number %" PRId32 " in %s", *value,
                                   records.what, records.highest, records.path));
    }
}

void check_leftover(context& ctx, const leftover& l, const char* left_by) {
    // Tested before present, so that a leftover that could not be examined is not passed over as
    // absent.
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

    // Declared here and not in check_customers, because seen refers to its file handle while the
    // bills are read.
    storage::record_reader customer_reader;
    customer_table customers;
    bool customers_known = readable(ctx, snapshot.customers);
    if (customers_known) {
        check_tail(ctx, snapshot.customers, storage::customer_layout::size);
        customers_known = check_customers(ctx, snapshot.customers, customer_reader, customers);
    }
    number_tally bill_numbers;
    // If cust.txt could not be read, the handle belongs to a reader that was not opened;
    // customers_known is then false, which keeps read_customer from being called.
    customers_seen seen{customers, customer_reader.handle(), snapshot.customers.path, customers_known};
    bool bills_known = readable(ctx, snapshot.bills);
    if (bills_known) {
        check_tail(ctx, snapshot.bills, storage::bill_layout::size);
        bills_known = check_bills(ctx, snapshot.bills, seen, bill_numbers);
    }
    check_counter(ctx, snapshot.customer_counter,
                  {snapshot.customers.path, "customer", customers_known, !customers.empty(), customers.highest()});
    check_counter(ctx, snapshot.bill_counter,
                  {snapshot.bills.path, "bill", bills_known, !bill_numbers.empty(), bill_numbers.highest()});
    check_leftover(ctx, snapshot.bill_rewrite, "a bill deletion");
    check_leftover(ctx, snapshot.customer_counter_new, "a new customer number");
    check_leftover(ctx, snapshot.bill_counter_new, "a new bill number");

    found.finish();
    result.findings = found.count();
    return result;
}

}  // namespace report
