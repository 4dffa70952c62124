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

// For a change that issues many numbers at once and reads the whole record
// file anyway (an import): the last number issued, the counter's or
// highest_record (the highest number in the record file) when above it or
// when the counter is missing or damaged; and the counter raised to last.
enum class sequence_of { customers, bills };
result<std::int32_t> last_number_issued(sequence_of which, std::int32_t highest_record);
[[nodiscard]] status record_last_issued(sequence_of which, std::int32_t last);

// The value of a counter file's content: a decimal integer after optional
// white space, as "%d" reads it. Empty when the content is damaged: no
// integer, one outside the 32-bit range, or a negative one.
std::optional<std::int32_t> parse_counter(std::string_view text);

}  // namespace storage
