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

// The rows of a sheet one at a time, the header first: a row's fields are
// views of the bytes (or, for a quoted field with doubled quotes, of its
// text unquoted) and last until the next row is read. A sheet of any size
// is read in memory of its widest row.
class sheet_cursor {
  public:
    explicit sheet_cursor(std::string_view bytes);
    sheet_cursor(const sheet_cursor&) = delete;
    sheet_cursor& operator=(const sheet_cursor&) = delete;

    // The next row; false at the end, or where the sheet is out of shape.
    bool next(sheet_row& row);
    // Where it is out of shape, once next has said false.
    const std::optional<sheet_fault>& fault() const { return fault_; }
    // At most this many rows are still to come: room for them can be made.
    std::size_t rows_at_most() const;

  private:
    bool at_end() const { return at_ >= bytes_.size(); }
    std::size_t line_end_length() const;
    bool only_line_ends_left() const;
    bool refuse(std::size_t line, const char* what);
    bool read_row();
    bool read_field(std::string_view& field);
    bool read_quoted(std::string_view& field);

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    bool header_read_ = false;
    std::vector<std::string_view> fields_;  // the row's
    std::deque<std::string> unquoted_;      // never moved as more are added
    std::optional<sheet_fault> fault_;
};

// A whole sheet in memory, for a caller that wants every row at once. It
// moves but is not copied: the rows' fields view its own storage.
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
