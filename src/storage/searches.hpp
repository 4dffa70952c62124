// The two searches the menu actions make: each scans its record file from
// the start and stops at the first record that matches. No record found is
// an empty value, not an error.
#pragma once

#include <cstdint>
#include <optional>

#include "storage/records.hpp"
#include "storage/result.hpp"

namespace storage {

// The first customer in the customer file carrying the number.
result<std::optional<customer>> find_customer(std::int32_t customer_number);

// The first bill in the bill file carrying both the bill number and the
// customer number.
result<std::optional<bill>> find_bill(std::int32_t customer_number, std::int32_t bill_number);

}  // namespace storage
