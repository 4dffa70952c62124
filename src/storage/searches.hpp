// The two searches the menu actions make: each scans its record file from
// the start and stops at the first record that matches.
#pragma once

#include <cstdint>

#include "storage/records.hpp"
#include "storage/status.hpp"

namespace storage {

// The first customer in cust.txt carrying the number; flag tells whether
// there is one.
[[nodiscard]] status find_customer(std::int32_t customer_number, customer& found, bool& flag);

// The first bill in bill1.txt carrying both the bill number and the
// customer number.
[[nodiscard]] status find_bill(std::int32_t customer_number, std::int32_t bill_number, bill& found, bool& flag);

}  // namespace storage
