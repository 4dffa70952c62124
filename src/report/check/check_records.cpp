#include "report/check/check_records.hpp"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "console/screen_name.hpp"
#include "process/retry_on_eintr.hpp"
#include "report/check/name_check.hpp"
#include "report/check/record_fingerprint.hpp"
#include "report/formats/number_text.hpp"
#include "storage/coding.hpp"
#include "storage/sys.hpp"

namespace report {
namespace {

std::string fixed6(float value) {
    char digits[number_text_room];
    return {digits, put_fixed6(digits, static_cast<double>(value))};
}

std::string_view stored_name(const unsigned char* field, storage::name_field& copy) {
    std::memcpy(copy.data(), field, copy.size());
    return storage::name_text(copy);
}

// The faults of a stored name field: no zero byte within it, or bytes that
// a screen cannot show as they are.
void report_name(stretch_findings& out, const char* file, const unsigned char* field,
                 const std::string& whose) {
    storage::name_field copy;
    const std::string_view stored = stored_name(field, copy);
    if (stored.size() == copy.size())
        out.found.push_back({file, whose + " has no zero byte at its end"});
    if (console::has_screen_controls(stored))
        out.found.push_back({file, whose + " has control characters"});
}

storage::status read_customer(const customers_seen& customers, std::size_t position,
                              storage::customer_image& image) {
    const auto offset = static_cast<off_t>(position * storage::customer_layout::size);
    const ssize_t got = process::retry_on_eintr([&] {
        return storage::sys().pread(customers.file->fd(), image.data(), image.size(), offset);
    });
    if (got < 0) return storage::status::failure("read", customers.path, errno);
    // Cut short by another program since it was read.
    if (static_cast<std::size_t>(got) < image.size())
        return storage::status::failure("read", customers.path, EIO);
    return storage::status::success();
}

// Positions the open at the stretch's first record and reads up to its end.
storage::status open_stretch(const stretch& s, std::size_t record_size,
                             storage::record_reader& reader) {
    const auto offset = static_cast<off_t>(s.first_record * record_size);
    if (offset != 0 && ::lseek(s.file->fd(), offset, SEEK_SET) != offset) {
        return storage::status::failure("read", s.path, errno);
    }
    return reader.open(std::move(*s.file), record_size, s.records * record_size);
}

// A bill whose fingerprint is not its customer's: said exactly what differs.
// A name the bill shares with its customer was checked on the customer's
// record.
void check_bill_against(const char* file, const unsigned char* image,
                        const customers_seen& customers, std::size_t position, std::uint64_t record,
                        stretch_findings& out) {
    const std::int32_t number = storage::bill_number_of(image);
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    const std::string bill = finding_text("bill %" PRId32 " (record %" PRIu64 ")", number, record);
    const unsigned char* name = image + storage::bill_layout::name;
    bool own_name = true;
    if (customers.known && position == customer_table::none) {
        out.found.push_back(
            {file, finding_text("%s is for customer %" PRId32 ", who is in no customer record",
                                bill.c_str(), customer_number)});
    } else if (customers.known) {
        storage::customer_image image_of_customer;
        if (storage::status s = read_customer(customers, position, image_of_customer); !s.ok()) {
            if (out.failure.ok()) out.failure = s;
            return;
        }
        const unsigned char* customer = image_of_customer.data();
        storage::name_field a;
        storage::name_field b;
        own_name =
            stored_name(name, a) != stored_name(customer + storage::customer_layout::name, b);
        if (own_name) {
            out.found.push_back(
                {file, finding_text("%s carries another name than customer %" PRId32, bill.c_str(),
                                    customer_number)});
        }
        const unsigned char* bill_price = image + storage::bill_layout::price;
        const unsigned char* price = customer + storage::customer_layout::price;
        if (std::memcmp(bill_price, price, 4) != 0) {
            out.found.push_back(
                {file,
                 finding_text("%s carries the price %s, customer %" PRId32 "'s is %s", bill.c_str(),
                              fixed6(storage::decode_float(bill_price)).c_str(), customer_number,
                              fixed6(storage::decode_float(price)).c_str())});
        }
    }
    if (own_name && !name_field_is_sound(name)) report_name(out, file, name, "the name on " + bill);
}

}  // namespace

std::string not_rising(std::uint64_t record, std::int32_t number, std::int32_t before) {
    return finding_text("record %" PRIu64 " carries customer number %" PRId32
                        ", not above the %" PRId32 " before it",
                        record, number, before);
}

void check_customer_stretch(const stretch& s, storage::record_reader& reader,
                            customer_table::filler& filler, stretch_findings& out) {
    if (storage::status st = open_stretch(s, storage::customer_layout::size, reader); !st.ok()) {
        out.failure = st;
        return;
    }
    std::uint64_t record = s.first_record;
    // Worked on here and given back at the end: the fillers of all threads
    // lie side by side, and writing them record by record would make the
    // threads fight over their cache lines.
    customer_table::filler mine = filler;
    storage::status st = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        const std::int32_t number = storage::customer_number_of(image);
        if (!mine.empty() && number <= mine.last()) {
            out.found.push_back({s.path, not_rising(record, number, mine.last())});
        }
        mine.add(number, customer_fingerprint(image));
        const unsigned char* name = image + storage::customer_layout::name;
        if (!name_field_is_sound(name)) {
            report_name(out, s.path, name,
                        finding_text("the name of customer %" PRId32 " (record %" PRIu64 ")",
                                     number, record));
        }
        return false;
    });
    filler = mine;
    if (!st.ok()) out.failure = st;
}

void check_bill_stretch(const stretch& s, storage::record_reader& reader,
                        const customers_seen& customers, number_tally& numbers,
                        stretch_findings& out) {
    if (storage::status st = open_stretch(s, storage::bill_layout::size, reader); !st.ok()) {
        out.failure = st;
        return;
    }
    std::uint64_t record = s.first_record;
    storage::status st = storage::scan_records(reader, [&](const unsigned char* image) {
        ++record;
        numbers.add(storage::bill_number_of(image));
        const std::size_t position =
            customers.known ? customers.table->find(storage::bill_customer_number_of(image))
                            : customer_table::none;
        // The usual bill: the name and price of its customer, byte for byte.
        if (position != customer_table::none &&
            customers.table->fingerprint(position) == bill_fingerprint(image)) {
            return false;
        }
        check_bill_against(s.path, image, customers, position, record, out);
        return false;
    });
    if (!st.ok() && out.failure.ok()) out.failure = st;
}

}  // namespace report
