/*
 * Both searches hand a callback to scan_records_where, which compares one field in the raw image,
 * so only a matching record is decoded.
 */
#include "storage/searches.hpp"

#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace storage {

result<std::optional<customer>> find_customer(std::int32_t customer_number) {
    std::optional<customer> found;
    auto take = [&](const unsigned char* image) {
        found = decode_customer(image);
        return true;
    };
    status s = scan_records_where(customer_file, customer_layout::size, customer_layout::number,
                                  customer_number, take);
    // A match ends the scan with success, so when s is an error found is still empty.
    return {s, found};
}

result<std::optional<bill>> find_bill(std::int32_t customer_number, std::int32_t bill_number) {
    std::optional<bill> found;
    auto take_if_theirs = [&](const unsigned char* image) {
        // The bill number already matches here; false sends the scan on to a later bill with the
        // same number.
        if (bill_customer_number_of(image) != customer_number) return false;
        found = decode_bill(image);
        return true;
    };
    status s = scan_records_where(bill_file, bill_layout::size, bill_layout::number, bill_number,
                                  take_if_theirs);
    return {s, found};
}

}  // namespace storage
