// A sheet of any bytes read as CSV. The read must end, with rows or with a
// fault on a line within the sheet; rows start on rising lines, every row
// has at least one field, and the rows written back as CSV (each field
// quoted, quotes doubled, CR LF) read again to the same fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "import/sheet_reader.hpp"

using fuzz::require;

namespace {

std::size_t lines_in(std::string_view bytes) {
    std::size_t n = 1;
    for (char c : bytes) n += c == '\n' ? 1 : 0;
    return n;
}

void put_row(std::string& csv, const import::sheet_row& row) {
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (i > 0) csv += ',';
        csv += '"';
        for (char c : row.fields[i]) csv += c == '"' ? std::string("\"\"") : std::string(1, c);
        csv += '"';
    }
    csv += "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const import::sheet_reading r = import::read_sheet(bytes);
    if (r.fault) {
        require(r.fault->line >= 1 && r.fault->line <= lines_in(bytes), "a fault off the sheet");
        require(!r.fault->what.empty(), "a fault that says nothing");
        return 0;
    }
    const import::sheet& s = r.read;
    require(!s.header.fields.empty(), "a header of no field");
    std::size_t line = s.header.line;
    std::string again;
    put_row(again, s.header);
    for (const import::sheet_row& row : s.rows) {
        require(row.line > line && row.line <= lines_in(bytes), "a row out of order");
        require(!row.fields.empty(), "a row of no field");
        line = row.line;
        put_row(again, row);
    }
    const import::sheet_reading back = import::read_sheet(again);
    require(!back.fault, "the rows written back do not read");
    require(std::ranges::equal(back.read.header.fields, s.header.fields),
            "the header changed on the way back");
    require(back.read.rows.size() == s.rows.size(), "rows lost on the way back");
    for (std::size_t i = 0; i < s.rows.size(); ++i)
        require(std::ranges::equal(back.read.rows[i].fields, s.rows[i].fields),
                "a row changed on the way back");
    return 0;
}
