#include "import/sheet_reader.hpp"

#include <algorithm>
#include <array>
#include <functional>

namespace import {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The bytes an unquoted field stops at.
constexpr std::array<bool, 256> ends_or_refuses = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view(",\n\r\"")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

}  // namespace

sheet_cursor::sheet_cursor(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.starts_with(byte_order_mark)) at_ = byte_order_mark.size();
}

std::size_t sheet_cursor::rows_at_most() const {
    // A plain sum, which the compiler turns into wide compares.
    std::size_t lines = 1;
    for (const char c : bytes_.substr(at_)) lines += c == '\n' ? 1 : 0;
    return lines;
}

bool sheet_cursor::next(sheet_row& row) {
    if (fault_) return false;
    // Most lines start with a field: only one that starts with a line end
    // can be blank, or the blank lines at the end.
    const bool field_first = !at_end() && bytes_[at_] != '\n' && bytes_[at_] != '\r';
    if (!field_first && only_line_ends_left()) {
        if (!header_read_) fault_ = sheet_fault{line_, "no header line"};
        return false;
    }
    if (!field_first && line_end_length() > 0) return refuse(line_, "an empty line among the rows");
    fields_.clear();
    if (!unquoted_.empty()) unquoted_.clear();
    row.line = line_;
    if (!read_row()) return false;
    row.fields = fields_;
    header_read_ = true;
    return true;
}

// 2 for CR LF, 1 for LF, 0 for anything else here.
std::size_t sheet_cursor::line_end_length() const {
    if (bytes_.substr(at_).starts_with("\r\n")) return 2;
    return !at_end() && bytes_[at_] == '\n' ? 1 : 0;
}

// Blank lines at the end are how spreadsheets finish a file.
bool sheet_cursor::only_line_ends_left() const {
    for (std::size_t i = at_; i < bytes_.size(); ++i) {
        const char c = bytes_[i];
        if (c == '\n') continue;
        if (c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') continue;
        return false;
    }
    return true;
}

bool sheet_cursor::refuse(std::size_t line, const char* what) {
    fault_ = sheet_fault{line, what};
    return false;
}

bool sheet_cursor::read_row() {
    for (;;) {
        std::string_view field;
        if (!read_field(field)) return false;
        fields_.push_back(field);
        if (at_end()) return true;
        // A field that was read ends at a comma or a line end, LF or CR LF.
        const char c = bytes_[at_];
        if (c == ',') {
            ++at_;
            continue;
        }
        at_ += c == '\r' ? 2 : 1;
        ++line_;
        return true;
    }
}

bool sheet_cursor::read_field(std::string_view& field) {
    if (!at_end() && bytes_[at_] == '"') return read_quoted(field);
    const std::size_t start = at_;
    for (;; ++at_) {
        // One look a byte for the many that are plain text.
        while (!at_end() && !ends_or_refuses[static_cast<unsigned char>(bytes_[at_])]) ++at_;
        if (at_end()) break;
        const char c = bytes_[at_];
        if (c == ',' || c == '\n') break;
        if (c == '\r') {
            if (line_end_length() == 2) break;
            return refuse(line_, "a CR that does not end the line");
        }
        return refuse(line_, "a quote inside a field that does not begin with one");
    }
    field = bytes_.substr(start, at_ - start);
    return true;
}

bool sheet_cursor::read_quoted(std::string_view& field) {
    const std::size_t opened = line_;
    ++at_;
    std::size_t piece = at_;     // the bytes from here on are the field's as they are
    std::string* own = nullptr;  // once a doubled quote is met
    for (;;) {
        if (at_end()) return refuse(opened, "an open quote: the field is never closed");
        const char c = bytes_[at_++];
        if (c == '\n') ++line_;
        if (c != '"') continue;
        if (!at_end() && bytes_[at_] == '"') {
            if (own == nullptr) own = &unquoted_.emplace_back();
            own->append(bytes_.substr(piece, at_ - piece));  // one quote of the two
            piece = ++at_;
            continue;
        }
        break;
    }
    field = bytes_.substr(piece, at_ - 1 - piece);
    if (own != nullptr) {
        own->append(field);
        field = *own;
    }
    if (at_end() || bytes_[at_] == ',' || line_end_length() > 0) return true;
    return refuse(line_, "a quoted field goes on after its closing quote");
}

sheet_reading read_sheet(std::string_view bytes) {
    sheet_reading out;
    sheet& s = out.read;
    sheet_cursor cursor(bytes);
    // Where each row's fields begin among all the rows': the spans are
    // made once every field is in place.
    std::vector<std::size_t> firsts;
    std::vector<std::size_t> lines;
    const auto bytes_hold = [&](std::string_view field) {
        return std::less_equal<>()(bytes.data(), field.data()) &&
               std::less_equal<>()(field.data() + field.size(), bytes.data() + bytes.size());
    };
    sheet_row row;
    while (cursor.next(row)) {
        firsts.push_back(s.fields.size());
        lines.push_back(row.line);
        for (const std::string_view field : row.fields)
            s.fields.push_back(bytes_hold(field) ? field : s.unquoted.emplace_back(field));
    }
    out.fault = cursor.fault();
    if (out.fault) return out;
    firsts.push_back(s.fields.size());
    const std::span<const std::string_view> all(s.fields);
    for (std::size_t i = 0; i + 1 < firsts.size(); ++i) {
        sheet_row r{lines[i], all.subspan(firsts[i], firsts[i + 1] - firsts[i])};
        if (i == 0) {
            s.header = r;
        } else {
            s.rows.push_back(r);
        }
    }
    return out;
}

}  // namespace import
