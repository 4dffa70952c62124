// What the program says on standard error: "tessarin-report: FILE: what
// happened", one line each.
#pragma once

#include <string>
#include <string_view>

#include "storage/status.hpp"

namespace report {

inline constexpr const char* program_name = "tessarin-report";

// "cust.txt: cannot read: Input/output error", "cust.txt: is not a plain file"
std::string what_happened(const storage::status& s);

// Writes "tessarin-report: " text and a line end to standard error.
void complain(std::string_view text);

}  // namespace report
