#include "report/formats/table.hpp"

#include <cmath>

#include "console/screen_name.hpp"
#include "report/formats/json_text.hpp"
#include "report/formats/number_text.hpp"

namespace report {
namespace {

constexpr std::string_view txt_gap = "  ";

// The characters a terminal shows for UTF-8 text: every byte but the
// continuation bytes (a stray byte shows as one replacement character).
std::size_t characters_in(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool csv_needs_quotes(std::string_view field) {
    if (field.empty()) return false;
    if (field.front() == ' ' || field.back() == ' ') return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

table_writer::table_writer(format f, std::span<const column> columns, output_stream& out)
    : format_(f), columns_(columns), out_(out) {}

void table_writer::begin() {
    if (format_ == format::json) return;
    for (const column& c : columns_) text(c.title);
    end_row();
    any_row_ = false;
}

void table_writer::start_cell() {
    if (cell_ == 0) {
        row_.clear();
        if (format_ == format::json) row_ += any_row_ ? ",\n{" : "[\n{";
    } else if (format_ == format::txt) {
        row_ += txt_gap;
    } else {
        row_ += ',';
    }
    if (format_ == format::json) {
        append_json_string(row_, columns_[cell_].title);
        row_ += ':';
    }
}

void table_writer::put_txt(std::string_view shown, std::size_t characters) {
    const column& c = columns_[cell_];
    const std::size_t pad = characters < c.width ? c.width - characters : 0;
    const bool last = cell_ + 1 == columns_.size();
    if (c.side == align::right) row_.append(pad, ' ');
    row_ += shown;
    if (c.side == align::left && !last) row_.append(pad, ' ');
}

void table_writer::put_csv(std::string_view field) {
    if (!csv_needs_quotes(field)) {
        row_ += field;
        return;
    }
    row_ += '"';
    for (char c : field) {
        if (c == '"') row_ += '"';
        row_ += c;
    }
    row_ += '"';
}

void table_writer::integer(std::int64_t value) {
    start_cell();
    char digits[number_text_room];
    const std::string_view shown(digits,
                                 static_cast<std::size_t>(put_integer(digits, value) - digits));
    if (format_ == format::txt) {
        put_txt(shown, shown.size());
    } else {
        row_ += shown;
    }
    ++cell_;
}

void table_writer::real(double value) {
    start_cell();
    char digits[number_text_room];
    const std::string_view shown(digits,
                                 static_cast<std::size_t>(put_fixed6(digits, value) - digits));
    if (format_ == format::txt) {
        put_txt(shown, shown.size());
    } else if (format_ == format::json && !std::isfinite(value)) {
        row_ += "null";
    } else {
        row_ += shown;
    }
    ++cell_;
}

void table_writer::name(std::string_view stored) {
    start_cell();
    switch (format_) {
        case format::txt:
            shown_.clear();
            console::append_screen_name(shown_, stored);
            put_txt(shown_, characters_in(shown_));
            break;
        case format::csv:
            put_csv(stored);
            break;
        case format::json:
            append_json_string(row_, stored);
            break;
    }
    ++cell_;
}

void table_writer::text(std::string_view plain) {
    start_cell();
    switch (format_) {
        case format::txt:
            put_txt(plain, characters_in(plain));
            break;
        case format::csv:
            put_csv(plain);
            break;
        case format::json:
            append_json_string(row_, plain);
            break;
    }
    ++cell_;
}

void table_writer::end_row() {
    switch (format_) {
        case format::txt:
            row_ += '\n';
            break;
        case format::csv:
            row_ += "\r\n";
            break;
        case format::json:
            row_ += '}';
            break;
    }
    out_.write(row_);
    cell_ = 0;
    any_row_ = true;
}

void table_writer::finish() {
    if (format_ == format::json) out_.write(any_row_ ? "\n]\n" : "[]\n");
}

}  // namespace report
