// Reads a sheet: CSV as the exports write it. A header line, then rows of
// fields separated by commas; a field in double quotes may hold commas,
// doubled quotes and line ends. Lines end in LF or CR LF. A UTF-8
// byte-order mark at the start and blank lines at the end are taken, as
// spreadsheets write them; anything else out of shape is refused with the
// line it is on. Fields keep every byte: nothing is trimmed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace import {

struct sheet_row {
    std::size_t line = 0;                      // where the row starts, from 1
    std::span<const std::string_view> fields;  // the sheet's
};

struct sheet_fault {
    std::size_t line = 0;
    std::string what;  // "an open quote", ...
};

// Fields are views, not copies: a row costs no allocation of its own. They
// view the bytes read, which must outlive the sheet, or for a quoted field
// with doubled quotes its text in unquoted. A sheet moves but is not copied.
struct sheet {
    sheet() = default;
    sheet(sheet&&) = default;
    sheet& operator=(sheet&&) = default;

    sheet_row header;
    std::vector<sheet_row> rows;
    std::vector<std::string_view> fields;  // every row's, one row after another
    std::deque<std::string> unquoted;      // never moved as more are added
};

// The sheet in bytes, or the first place where it is out of shape.
struct sheet_reading {
    sheet read;
    std::optional<sheet_fault> fault;
};

sheet_reading read_sheet(std::string_view bytes);

}  // namespace import
