#include "report/check/check_records.hpp"

#include <cinttypes>
#include <cstring>

#include "console/screen_name.hpp"
#include "report/check/name_check.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace report {
namespace {

// The faults of a stored name field: no zero byte within it, or bytes that
// a screen cannot show as they are.
void report_name(findings& found, const char* file, const unsigned char* field,
                 const std::string& whose) {
    const std::string_view name = stored_name(field);
    if (name.size() == storage::name_field_size)
        found.add(file, whose + " has no zero byte at its end");
    if (console::has_screen_controls(name)) found.add(file, whose + " has control characters");
}

// Reads the whole records of f, calling visit(image, record) with the
// record's place in the file, from 1.
template <class Visit>
storage::status scan_file(snapshot_file& f, std::size_t record_size, Visit&& visit) {
    storage::record_reader reader;
    const std::uint64_t whole = f.size / record_size * record_size;
    if (storage::status s = reader.open(std::move(f.file), record_size, whole); !s.ok()) return s;
    std::uint64_t record = 0;
    return storage::scan_records(reader, [&](const unsigned char* image) {
        visit(image, ++record);
        return false;
    });
}

// A bill with another name than its customer's. A price may differ: a
// bill keeps the price it was made with, and prices change. A name the
// bill shares with its customer was looked at on the customer.
void report_other_name(findings& found, const char* file, const unsigned char* image,
                       const std::string& bill) {
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    const unsigned char* name = image + storage::bill_layout::name;
    found.add(file, finding_text("%s carries another name than customer %" PRId32, bill.c_str(),
                                 customer_number));
    if (!name_field_is_sound(name)) report_name(found, file, name, "the name on " + bill);
}

void check_bill(findings& found, const char* file, const unsigned char* image,
                const customer_table* customers, std::uint64_t record) {
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    const unsigned char* name = image + storage::bill_layout::name;
    const std::size_t position =
        customers != nullptr ? customers->find(customer_number) : customer_table::none;
    // The usual bill: its customer's name, byte for byte.
    if (position != customer_table::none) {
        const unsigned char* customer = customers->record(position).data();
        if (std::memcmp(name, customer + storage::customer_layout::name,
                        storage::name_field_size) == 0) {
            return;
        }
        if (stored_name(name) == stored_name(customer + storage::customer_layout::name)) return;
    }
    const std::string bill = finding_text("bill %" PRId32 " (record %" PRIu64 ")",
                                          storage::bill_number_of(image), record);
    if (position != customer_table::none) {
        report_other_name(found, file, image, bill);
        return;
    }
    if (customers != nullptr) {
        found.add(file, finding_text("%s is for customer %" PRId32 ", who is in no customer record",
                                     bill.c_str(), customer_number));
    }
    if (!name_field_is_sound(name)) report_name(found, file, name, "the name on " + bill);
}

}  // namespace

storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found) {
    bool any = false;
    std::int32_t before = 0;
    storage::status s = scan_file(
        f, storage::customer_layout::size, [&](const unsigned char* image, std::uint64_t record) {
            const std::int32_t number = storage::customer_number_of(image);
            if (any && number <= before) {
                found.add(f.path, finding_text("record %" PRIu64 " carries customer number %" PRId32
                                               ", not above the %" PRId32 " before it",
                                               record, number, before));
            }
            any = true;
            before = number;
            customers.add(image);
            const unsigned char* name = image + storage::customer_layout::name;
            if (!name_field_is_sound(name)) {
                report_name(found, f.path, name,
                            finding_text("the name of customer %" PRId32 " (record %" PRIu64 ")",
                                         number, record));
            }
        });
    customers.seal();
    return s;
}

storage::status check_bills(snapshot_file& f, const customer_table* customers,
                            number_tally& numbers, findings& found) {
    return scan_file(f, storage::bill_layout::size,
                     [&](const unsigned char* image, std::uint64_t record) {
                         numbers.add(storage::bill_number_of(image));
                         check_bill(found, f.path, image, customers, record);
                     });
}

}  // namespace report
