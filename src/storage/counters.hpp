// The two number sequences. Each counter file holds the last number issued
// as decimal text; issuing a number writes the next one back by atomic
// replacement before the number is handed out, so no number is issued twice.
// The next number is also above the one on the last record of the record
// file, so a counter behind its records cannot send a number back. The
// caller holds the folder lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "storage/result.hpp"

namespace storage {

// The next customer or bill number, already recorded as issued.
result<std::int32_t> issue_customer_number();
result<std::int32_t> issue_bill_number();

// Makes sure the customer counter holds at least number, so that number is
// never issued again once its last record is gone. A counter already at or
// past it (or records beyond it) is left as it is.
[[nodiscard]] status keep_customer_number_issued(std::int32_t number);

// The value of a counter file's content: a decimal integer after optional
// white space, as "%d" reads it. Empty when the content is damaged: no
// integer, one outside the 32-bit range, or a negative one.
std::optional<std::int32_t> parse_counter(std::string_view text);

}  // namespace storage
