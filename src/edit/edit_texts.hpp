// What tessarin-edit says: on standard output what a correction changed
// (or, in a dry run, would change), old and new; on standard error why it
// was refused or failed, and what it did not do.
#pragma once

#include <string>

#include "edit/customer_edit.hpp"

namespace edit {

// "customer 12: name "Jon Smth" -> "Jon Smith"; 3 bills", with a line end;
// in a dry run what would be done ("customer 7: would remove ...").
std::string change_text(const request& r, const survey& seen);

// What the program says when a correction changed nothing.
inline constexpr const char* nothing_changed = "nothing changed";

// The line for standard error, without the program's name: "FILE: what is
// wrong; what was not done", each file named in folder (the -C given, or
// "" for none). again is the command that finishes a correction cut short;
// program the words that start tessarin-edit in the same folder, for the
// command a mark names.
std::string trouble_text(const request& r, const outcome& o, const std::string& folder,
                         const std::string& again, const std::string& program);

}  // namespace edit
