#include "storage/searches.hpp"

#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace storage {

status find_customer(std::int32_t customer_number, customer& found, bool& flag) {
    flag = false;
    auto take = [&](const unsigned char* image) {
        found = decode_customer(image);
        flag = true;
        return true;
    };
    return scan_records_where(customer_file, customer_layout::size, customer_layout::number, customer_number, take);
}

status find_bill(std::int32_t customer_number, std::int32_t bill_number, bill& found, bool& flag) {
    flag = false;
    auto take_if_theirs = [&](const unsigned char* image) {
        if (bill_customer_number_of(image) != customer_number) return false;
        found = decode_bill(image);
        flag = true;
        return true;
    };
    return scan_records_where(bill_file, bill_layout::size, bill_layout::number, bill_number, take_if_theirs);
}

}  // namespace storage
