#include "report/check/check_records.hpp"

#include <sys/types.h>

#include <cinttypes>
#include <cstring>
#include <functional>
#include <string>

#include "console/screen_name.hpp"
#include "report/check/name_check.hpp"
#include "report/check/remedies.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

// The faults of a stored name field: no zero byte within it, or bytes that
// a screen cannot show as they are. whose() names the field, remedy() says
// how it gets a sound one; both are made only for a finding written.
void report_name(findings& found, const char* file, const unsigned char* field,
                 const std::function<std::string()>& whose,
                 const std::function<std::string()>& remedy) {
    const std::string_view name = stored_name(field);
    if (name.size() == storage::name_field_size &&
        found.note(file, finding_kind::name_without_zero)) {
        found.write(file, whose() + " has no zero byte at its end",
                    "the screen shows its first 19 bytes; " + remedy());
    }
    if (console::has_screen_controls(name) && found.note(file, finding_kind::name_controls)) {
        found.write(file, whose() + " has control characters",
                    "the screen shows each as ?; " + remedy());
    }
}

// The remedy of a bill whose name is not its customer's, or is not sound:
// the customer's name given to its bills again.
std::string rename_remedy(const findings& found, std::int32_t customer_number,
                          const unsigned char* customer) {
    const unsigned char* name = customer + storage::customer_layout::name;
    const std::string_view shown = name_field_is_sound(name) ? stored_name(name) : "";
    return "give its bills the customer's name: " +
           rename_command(found.words(), customer_number, shown);
}

// Reads the whole records of f, calling visit(image, record) with the
// record's place in the file, from 1; a visit that fails ends the reading.
// The file stays open, for records to be read again by their place.
template <class Visit>
storage::status scan_file(snapshot_file& f, std::size_t record_size, Visit&& visit) {
    storage::record_reader reader;
    const std::uint64_t whole = f.size / record_size * record_size;
    if (storage::status s = reader.open(std::move(f.file), record_size, whole); !s.ok()) return s;
    std::uint64_t record = 0;
    storage::status failed = storage::status::success();
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        failed = visit(image, ++record);
        return !failed.ok();
    });
    f.file = std::move(reader.handle());
    return s.ok() ? failed : s;
}

// The record at position in the customer file, read again.
storage::status read_customer(storage::file& f, std::size_t position,
                              storage::customer_image& image) {
    const auto at = static_cast<off_t>(position * storage::customer_layout::size);
    const storage::result<std::size_t> got = f.read_full_at(image.data(), image.size(), at);
    if (!got.ok()) return got.error;
    if (got.value < image.size())
        return storage::status::refusal(storage::error_kind::shrank, f.path());
    return storage::status::success();
}

// "bill 12 (record 14)"
std::string bill_words(const unsigned char* image, std::uint64_t record) {
    return finding_text("bill %" PRId32 " (record %" PRIu64 ")", storage::bill_number_of(image),
                        record);
}

// A bill beside a customer record of its number but another name. A bill
// keeps the price it was made with, so prices may differ. The table tells
// most bills with their customer's name at once; any other has the
// customer's record read again and the names compared byte for byte.
storage::status compare_with_customer(findings& found, const char* file, const unsigned char* image,
                                      const known_customers& customers, std::size_t position,
                                      std::uint64_t record) {
    const unsigned char* name = image + storage::bill_layout::name;
    if (customers.table.may_have_name(position, name)) return storage::status::success();
    storage::customer_image customer;
    if (storage::status s = read_customer(customers.file, position, customer); !s.ok()) return s;
    if (stored_name(name) == stored_name(customer.data() + storage::customer_layout::name))
        return storage::status::success();
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    auto remedy = [&] { return rename_remedy(found, customer_number, customer.data()); };
    if (found.note(file, finding_kind::other_name)) {
        found.write(file,
                    finding_text("%s carries another name than customer %" PRId32,
                                 bill_words(image, record).c_str(), customer_number),
                    remedy());
    }
    // A name the bill shares with its customer was looked at on the customer.
    if (!name_field_is_sound(name)) {
        report_name(
            found, file, name, [&] { return "the name on " + bill_words(image, record); }, remedy);
    }
    return storage::status::success();
}

storage::status check_bill(findings& found, const char* file, const unsigned char* image,
                           const known_customers* customers, std::uint64_t record) {
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    const unsigned char* name = image + storage::bill_layout::name;
    const std::size_t position =
        customers != nullptr ? customers->table.find(customer_number) : customer_table::none;
    if (position != customer_table::none)
        return compare_with_customer(found, file, image, *customers, position, record);
    auto remedy = [] {
        return "ask who changed " + std::string(storage::customer_file) +
               " or this file by hand, or restore them from a backup";
    };
    if (customers != nullptr && found.note(file, finding_kind::no_customer)) {
        found.write(file,
                    finding_text("%s is for customer %" PRId32 ", who is in no customer record",
                                 bill_words(image, record).c_str(), customer_number),
                    "it still shows and may be deleted; " + remedy());
    }
    if (!name_field_is_sound(name)) {
        report_name(
            found, file, name, [&] { return "the name on " + bill_words(image, record); }, remedy);
    }
    return storage::status::success();
}

}  // namespace

storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found) {
    bool any = false;
    std::int32_t before = 0;
    storage::status s = scan_file(
        f, storage::customer_layout::size, [&](const unsigned char* image, std::uint64_t record) {
            const std::int32_t number = storage::customer_number_of(image);
            if (any && number <= before && found.note(f.path, finding_kind::number_order)) {
                found.write(f.path,
                            finding_text("record %" PRIu64 " carries customer number %" PRId32
                                         ", not above the %" PRId32 " before it",
                                         record, number, before),
                            "the program adds customers only at the end, each number above the "
                            "last; ask who changed it by hand, or restore it from a backup");
            }
            any = true;
            before = number;
            customers.add(image);
            const unsigned char* name = image + storage::customer_layout::name;
            if (!name_field_is_sound(name)) {
                report_name(
                    found, f.path, name,
                    [&] {
                        return finding_text("the name of customer %" PRId32 " (record %" PRIu64 ")",
                                            number, record);
                    },
                    [&] {
                        return "give it a name that shows as it is: " +
                               rename_command(found.words(), number, "");
                    });
            }
            return storage::status::success();
        });
    customers.seal();
    return s;
}

storage::status check_bills(snapshot_file& f, const known_customers* customers,
                            number_tally& numbers, findings& found) {
    return scan_file(f, storage::bill_layout::size,
                     [&](const unsigned char* image, std::uint64_t record) {
                         numbers.add(storage::bill_number_of(image));
                         return check_bill(found, f.path, image, customers, record);
                     });
}

}  // namespace report
