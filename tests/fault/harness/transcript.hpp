// Reading what the program told the operator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace harness {

inline constexpr std::string_view error_mark = "\n Error! ";

std::size_t count(std::string_view text, std::string_view needle);
bool contains(std::string_view text, std::string_view needle);

// The decimal numbers that directly follow each occurrence of prefix, in
// order. A number at the very end of the text may have been cut short, so
// it is taken only when something follows it, or when whole_at_end is set.
std::vector<std::int64_t> numbers_after(std::string_view text, std::string_view prefix,
                                        bool whole_at_end = true);

}  // namespace harness
