// What the program says on standard error: "tessarin-report: FILE: what
// happened", one line each.
#pragma once

#include <string>
#include <string_view>

#include "storage/status.hpp"

namespace report {

inline constexpr const char* program_name = "tessarin-report";

// What every command says of a folder that holds none of the data files.
inline constexpr const char* no_register_text =
    "no register here (no cust.txt, bill1.txt, cus.txt or bi.txt)";

// "cust.txt: cannot read: Input/output error", "cust.txt: is not a plain file"
std::string what_happened(const storage::status& s);

// Writes "tessarin-report: " text and a line end to standard error.
void complain(std::string_view text);

}  // namespace report
