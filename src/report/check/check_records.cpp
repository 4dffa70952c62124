#include "report/check/check_records.hpp"

#include <sys/types.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
    const std::string_view name = storage::name_text(field);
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

// A correction refuses a number that several customer records carry.
std::string on_several_remedy() {
    return "no correction takes a number that several records carry: " +
           std::string(ask_or_restore);
}

// The remedy of a bill whose name is not its customer's, or is not sound:
// the customer's name given to its bills again.
std::string rename_remedy(const findings& found, const known_customers& customers,
                          std::int32_t customer_number, const unsigned char* customer) {
    if (customers.on_several(customer_number)) return on_several_remedy();
    const unsigned char* name = customer + storage::customer_layout::name;
    const std::string_view shown = name_field_is_sound(name) ? storage::name_text(name) : "";
    return "give its bills the customer's name: " +
           rename_command(found.words(), customer_number, shown);
}

// A price as the screen shows it: "%f" of the double.
std::string shown_price(const unsigned char* field) {
    return finding_text("%f", static_cast<double>(storage::decode_float(field)));
}

bool finite_price(const unsigned char* field) {
    return std::isfinite(storage::decode_float(field));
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
    if (storage::name_text(name) ==
        storage::name_text(customer.data() + storage::customer_layout::name))
        return storage::status::success();
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    auto remedy = [&] { return rename_remedy(found, customers, customer_number, customer.data()); };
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

// What a bill holds of its own: its number, its price.
void check_bill_itself(findings& found, const char* file, const unsigned char* image,
                       std::uint64_t record) {
    if (storage::bill_number_of(image) <= 0 && found.note(file, finding_kind::number_not_issued)) {
        found.write(file,
                    bill_words(image, record) + " carries a bill number the program never issues",
                    "the display and a deletion still find it by that number; " +
                        std::string(ask_or_restore));
    }
    const unsigned char* price = image + storage::bill_layout::price;
    if (!finite_price(price) && found.note(file, finding_kind::price_not_finite)) {
        found.write(file,
                    "the price on " + bill_words(image, record) + " is not a finite number (" +
                        shown_price(price) + ")",
                    "its total shows as no number; a bill keeps the price it was made with, and "
                    "no command knows what it was: " +
                        std::string(ask_or_restore));
    }
}

// A customer that a bill names and no record carries was issued when its
// number is not above a sound counter: it can come back under it.
std::string lost_customer_remedy(const findings& found, const known_customers& customers,
                                 std::int32_t number) {
    if (customers.counter && number >= 1 && number <= *customers.counter) {
        return "bring the customer back under its number, with the name and price of the "
               "highest bill that names it: " +
               restore_command(found.words(), number);
    }
    return "it still shows and may be deleted; ask who changed " +
           std::string(storage::customer_file) +
           " or this file by hand, or restore them from a backup";
}

storage::status check_bill(findings& found, const char* file, const unsigned char* image,
                           known_customers* customers, std::uint64_t record) {
    check_bill_itself(found, file, image, record);
    const std::int32_t customer_number = storage::bill_customer_number_of(image);
    const unsigned char* name = image + storage::bill_layout::name;
    const std::size_t position =
        customers != nullptr ? customers->table.find(customer_number) : customer_table::none;
    if (position != customer_table::none) {
        if (customer_number <= 0) {
            std::vector<bool>& billed = customers->billed;
            if (billed.size() <= position) billed.resize(position + 1);
            billed[position] = true;
        }
        return compare_with_customer(found, file, image, *customers, position, record);
    }
    auto remedy = [] {
        return "ask who changed " + std::string(storage::customer_file) +
               " or this file by hand, or restore them from a backup";
    };
    if (customers != nullptr) {
        customers->lost.add(customer_number, storage::bill_number_of(image));
        if (found.note(file, finding_kind::no_customer)) {
            found.write(file,
                        finding_text("%s is for customer %" PRId32 ", who is in no customer record",
                                     bill_words(image, record).c_str(), customer_number),
                        lost_customer_remedy(found, *customers, customer_number));
        }
    }
    if (!name_field_is_sound(name)) {
        report_name(
            found, file, name, [&] { return "the name on " + bill_words(image, record); }, remedy);
    }
    return storage::status::success();
}

// Reads the first whole bytes of f again, from its start, calling
// visit(image, record) for each record, from 1.
template <class Visit>
storage::status read_again(storage::file& f, std::uint64_t whole, std::size_t record_size,
                           Visit&& visit) {
    std::vector<unsigned char> block(record_size * 2048);
    std::uint64_t record = 0;
    for (std::uint64_t at = 0; at < whole;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), whole - at));
        const storage::result<std::size_t> got =
            f.read_full_at(block.data(), want, static_cast<off_t>(at));
        if (!got.ok()) return got.error;
        if (got.value < want)
            return storage::status::refusal(storage::error_kind::shrank, f.path());
        for (std::size_t i = 0; i < want; i += record_size) visit(block.data() + i, ++record);
        at += want;
    }
    return storage::status::success();
}

// A customer numbered below 1 can go when no bill names it; its bills
// cannot take another number.
std::string unissued_remedy(const findings& found, const known_customers& customers, bool alone,
                            bool bills_known, std::int32_t number, std::size_t position) {
    if (!alone) return on_several_remedy();
    if (!bills_known) return std::string(ask_or_restore);
    if (position < customers.billed.size() && customers.billed[position]) {
        return "its bills carry that number too, and no command gives a customer another: " +
               std::string(ask_or_restore);
    }
    return "it has no bill, so it may go: " + remove_command(found.words(), number);
}

// One record of the customer file looked at again, the record-th (from 1).
void check_customer_again(findings& found, const char* file, const unsigned char* image,
                          std::uint64_t record, const known_customers& customers,
                          bool bills_known) {
    const std::int32_t number = storage::customer_number_of(image);
    const auto position = static_cast<std::size_t>(record - 1);
    // The record the menu and the corrections find by its number, and the
    // only one that carries it.
    const bool alone = customers.table.find(number) == position && !customers.on_several(number);
    if (number <= 0 && found.note(file, finding_kind::number_not_issued)) {
        found.write(file,
                    finding_text("record %" PRIu64 " carries customer number %" PRId32
                                 ", a number the program never issues",
                                 record, number),
                    unissued_remedy(found, customers, alone, bills_known, number, position));
    }
    auto whose = [&](const char* what) {
        return finding_text("the %s of customer %" PRId32 " (record %" PRIu64 ")", what, number,
                            record);
    };
    const unsigned char* price = image + storage::customer_layout::price;
    if (!finite_price(price) && found.note(file, finding_kind::price_not_finite)) {
        found.write(file, whose("price") + " is not a finite number (" + shown_price(price) + ")",
                    "each bill made for it takes that price, and its total shows as no "
                    "number; no command knows what it was: " +
                        std::string(ask_or_restore));
    }
    const unsigned char* name = image + storage::customer_layout::name;
    if (!name_field_is_sound(name)) {
        report_name(
            found, file, name, [&] { return whose("name"); },
            [&] {
                if (!alone) return on_several_remedy();
                return "give it a name that shows as it is: " +
                       rename_command(found.words(), number, "");
            });
    }
}

}  // namespace

storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found,
                                bool& look_again) {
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
            look_again = look_again || number <= 0 ||
                         !finite_price(image + storage::customer_layout::price) ||
                         !name_field_is_sound(image + storage::customer_layout::name);
            return storage::status::success();
        });
    customers.seal();
    return s;
}

storage::status check_bills(snapshot_file& f, known_customers* customers, number_tally& numbers,
                            findings& found) {
    return scan_file(f, storage::bill_layout::size,
                     [&](const unsigned char* image, std::uint64_t record) {
                         numbers.add(storage::bill_number_of(image));
                         return check_bill(found, f.path, image, customers, record);
                     });
}

storage::status check_customers_again(snapshot_file& f, const known_customers& customers,
                                      bool bills_known, findings& found) {
    const std::uint64_t whole =
        f.size / storage::customer_layout::size * storage::customer_layout::size;
    return read_again(customers.file, whole, storage::customer_layout::size,
                      [&](const unsigned char* image, std::uint64_t record) {
                          check_customer_again(found, f.path, image, record, customers,
                                               bills_known);
                      });
}

bool known_customers::on_several(std::int32_t number) const {
    return !repeated.empty() && std::binary_search(repeated.begin(), repeated.end(), number);
}

}  // namespace report
