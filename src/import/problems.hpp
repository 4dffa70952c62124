// What is wrong with a sheet, row by row, gathered before anything is made
// so that the clerk sees every problem at once. Each problem has its line
// and a kind; the kinds are counted apart so that a sheet wrong on every
// row shows a few lines of each, not thousands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace import {

enum class problem_kind {
    shape,           // the sheet is not CSV as the exports write it
    column,          // a header that names other columns than the sheet's
    fields,          // a row with too few or too many fields
    not_a_number,    // a number or price that is not one
    negative,        // below zero on a sheet's row
    name,            // a name a sheet's row may not carry
    not_registered,  // a bill's customer has no record
    other_name,      // a bill's name is not its customer's
    twice,           // a customer or number met twice in the sheet
    number_missing,  // a restore's row without its number
    not_above,       // a restore's number not above those issued
};

struct problem {
    problem_kind kind = problem_kind::shape;
    std::size_t line = 0;
    std::string what;
};

// The most lines said of one kind; how many more there are is said after.
inline constexpr std::size_t said_of_a_kind = 20;

// The lines to write on standard error, each without the program's name:
// "FILE:LINE: what", at most said_of_a_kind of a kind in order of lines, then
// "FILE: and N more of the same kind as line L", for each kind cut short.
std::vector<std::string> problem_lines(const std::string& file, std::vector<problem> problems);

}  // namespace import
