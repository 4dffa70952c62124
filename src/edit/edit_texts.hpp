// What tessarin-edit says: on standard output what a correction changed
// (or, in a dry run, would change), old and new; on standard error why it
// was refused or failed, and whether anything changed.
#pragma once

#include <string>
#include <vector>

#include "edit/customer_edit.hpp"

namespace edit {

// "customer 12: name "Jon Smth" -> "Jon Smith"; 3 bills", with a line end;
// in a dry run what would be done ("customer 7: would remove ...").
std::string change_text(const request& r, const survey& seen);

// The commands a message of trouble names, as a shell takes them: the same
// correction again, which finishes one cut short, and the listing of the
// customer's bills, which a removal with bills waits on.
struct next_commands {
    std::string again;
    std::string list_bills;
};

// The lines for standard error, without the program's name.
std::vector<std::string> trouble_lines(const request& r, const outcome& o,
                                       const next_commands& next);

}  // namespace edit
