// Reads a sheet: CSV as the exports write it. A header line, then rows of
// fields separated by commas; a field in double quotes may hold commas,
// doubled quotes and line ends. Lines end in LF or CR LF. A UTF-8
// byte-order mark at the start and blank lines at the end are taken, as
// spreadsheets write them; anything else out of shape is refused with the
// line it is on. Fields keep every byte: nothing is trimmed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace import {

struct sheet_row {
    std::size_t line = 0;  // where the row starts, from 1
    std::vector<std::string> fields;
};

struct sheet_fault {
    std::size_t line = 0;
    std::string what;  // "an open quote", ...
};

struct sheet {
    sheet_row header;
    std::vector<sheet_row> rows;
};

// The sheet in bytes, or the first place where it is out of shape.
struct sheet_reading {
    sheet read;
    std::optional<sheet_fault> fault;
};

sheet_reading read_sheet(std::string_view bytes);

}  // namespace import
