// What tessarin-edit says: on standard output what a correction changed
// (or, in a dry run, would change), old and new; on standard error why it
// was refused or failed, and whether anything changed.
#pragma once

#include <string>
#include <vector>

#include "edit/customer_edit.hpp"

namespace edit {

// "customer 12: name "Jon Smth" -> "Jon Smith"; 3 bills", with a line end.
std::string change_text(const request& r, const survey& seen);

// The lines for standard error, without the program's name. again is the
// command that finishes a correction cut short; program the words that
// start tessarin-edit in the same folder, for the command a mark names.
std::vector<std::string> trouble_lines(const request& r, const outcome& o, const std::string& again,
                                       const std::string& program);

}  // namespace edit
