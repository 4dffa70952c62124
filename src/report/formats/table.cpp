/*
 * Turns typed cells into txt, csv or json as they arrive. In csv and json each cell writes its
 * lead from leads_ and then its value to the stream; in txt the cell goes to txt_, which places it
 * in the row. All of them go by cell_, which every cell method raises and end_row() sets back to
 * 0, so cells must come in column order. begin() belongs before the first row and finish() after
 * the last.
 */
#include "report/formats/table.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "console/screen_name.hpp"
#include "report/formats/json_text.hpp"
#include "report/formats/number_text.hpp"

namespace report {
namespace {

// The characters a terminal shows for UTF-8 text: every byte but the
// continuation bytes (a stray byte shows as one replacement character).
std::size_t characters_in(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Comma, quote, CR and LF are all below 64: one mask holds them.
constexpr std::uint64_t csv_specials = std::uint64_t{1} << ',' | std::uint64_t{1} << '"' |
                                       std::uint64_t{1} << '\r' | std::uint64_t{1} << '\n';

bool csv_needs_quotes(std::string_view field) {
    // front() and back() need a character, so the empty field is settled first and goes out bare.
    if (field.empty()) return false;
    if (field.front() == ' ' || field.back() == ' ') return true;
    for (char c : field) {
        // Without the cast a byte above 127 could be negative, pass the test below and give a
        // negative shift. A comma is 44, so bit 44 of the mask is looked at.
        const auto b = static_cast<unsigned char>(c);
        if (b < 64 && (csv_specials >> b & 1) != 0) return true;
    }
    return false;
}

// A txt row places its own blanks.
std::string lead_of(format f, std::size_t cell, const column& c) {
    switch (f) {
        case format::txt:
            return "";
        case format::csv:
            return cell == 0 ? "" : ",";
        case format::json:
            break;
    }
    // The second column, titled name, gets the lead ,"name": with the quotes put on by
    // append_json_string().
    std::string lead = cell == 0 ? "{" : ",";
    append_json_string(lead, c.title);
    return lead + ':';
}

std::string_view row_end_of(format f) {
    switch (f) {
        case format::txt:
            return "\n";
        case format::csv:
            return "\r\n";
        case format::json:
            break;
    }
    // No line break or comma here: the next row's first cell writes them, or finish() the closing,
    // so the last object has no comma after it.
    return "}";
}

}  // namespace

std::optional<format> format_named(std::string_view name) {
    std::string lower;
    for (char c : name) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "txt") return format::txt;
    if (lower == "csv") return format::csv;
    if (lower == "json") return format::json;
    return std::nullopt;
}

table_writer::table_writer(format f, std::span<const column> columns, output_stream& out,
                           int decimals)
    : format_(f),
      columns_(columns),
      out_(out),
      txt_(columns, out),
      row_end_(row_end_of(f)),
      decimals_(decimals) {
    for (std::size_t i = 0; i < columns.size(); ++i) leads_.push_back(lead_of(f, i, columns[i]));
    last_reals_.resize(columns.size());
}

void table_writer::begin() {
    // The opening bracket is left to the first cell, so that finish() can write an empty listing
    // as [].
    if (format_ == format::json) return;
    // The titles go through text() like other cells, and so are quoted in csv and padded in txt by
    // the same rules.
    for (const column& c : columns_) text(c.title);
    end_row();
    any_row_ = false;
}

// In csv and json; in txt the row does it all.
void table_writer::start_cell() {
    if (cell_ == 0 && format_ == format::json) out_.write(any_row_ ? ",\n" : "[\n");
    out_.write(leads_[cell_]);
}

void table_writer::put_csv(std::string_view field) {
    if (!csv_needs_quotes(field)) {
        out_.write(field);
        return;
    }
    // A quote inside the field is doubled: a"b becomes "a""b".
    scratch_.assign(1, '"');
    for (char c : field) {
        if (c == '"') scratch_ += '"';
        scratch_ += c;
    }
    scratch_ += '"';
    out_.write(scratch_);
}

void table_writer::put_json(std::string_view bytes) {
    // Bytes that can stand unchanged are written between quotes without a copy; others are built
    // in scratch_, where append_json_string() adds the quotes itself.
    if (json_as_is(bytes)) {
        out_.write("\"");
        out_.write(bytes);
        out_.write("\"");
        return;
    }
    scratch_.clear();
    append_json_string(scratch_, bytes);
    out_.write(scratch_);
}

// In csv and json a number goes straight into the stream's buffer.
void table_writer::integer(std::int64_t value) {
    if (format_ == format::txt) {
        txt_.put_whole(cell_, value);
    } else {
        start_cell();
        // The lead has to be written before room() is called: a write between room() and done()
        // would land where the digits go.
        out_.done(put_integer(out_.room(number_text_room), value));
    }
    ++cell_;
}

// Rounding never makes the text longer: it drops a digit for the one a
// carry may add.
char* table_writer::put_real(char* dst, double value) const {
    char* end = put_fixed6(dst, value);
    return decimals_ < shown_decimals ? round_fixed6(dst, end, decimals_) : end;
}

void table_writer::real(double value) {
    if (format_ == format::txt) {
        // Compared by bits, not with ==, so that 0.0 and -0.0 stay apart and a NaN matches itself.
        // known is needed because bits starts as 0, which is also the pattern of 0.0: a first
        // price of 0.0 would otherwise show as an empty cell.
        shown_real& last = last_reals_[cell_];
        if (const auto bits = std::bit_cast<std::uint64_t>(value);
            !last.known || last.bits != bits) {
            char digits[number_text_room];
            last.text.assign(digits, put_real(digits, value));
            last.known = true;
            last.bits = bits;
        }
        txt_.put(cell_, last.text, last.text.size());
    } else {
        start_cell();
        // JSON has no number for an infinity or a NaN. In csv they get whatever text put_real()
        // makes.
        if (format_ == format::json && !std::isfinite(value)) {
            out_.write("null");
        } else {
            out_.done(put_real(out_.room(number_text_room), value));
        }
    }
    ++cell_;
}

void table_writer::amount(millionths value) {
    if (format_ == format::txt) {
        char digits[number_text_room];
        const std::string_view shown(digits, put_amount(digits, value, decimals_));
        txt_.put(cell_, shown, shown.size());
    } else {
        start_cell();
        out_.done(put_amount(out_.room(number_text_room), value, decimals_));
    }
    ++cell_;
}

void table_writer::name(std::string_view stored) {
    if (format_ != format::txt) start_cell();
    switch (format_) {
        case format::txt:
            // Printable ASCII, most names, shows as it is: a byte a character.
            if (plain_ascii(stored)) {
                txt_.put(cell_, stored, stored.size());
                break;
            }
            // The width is counted on the converted text, as that is what takes up the column.
            // scratch_ is free again after put(), which copies the text or passes it to the
            // stream.
            scratch_.clear();
            console::append_screen_name(scratch_, stored);
            txt_.put(cell_, scratch_, characters_in(scratch_));
            break;
        case format::csv:
            put_csv(stored);
            break;
        case format::json:
            put_json(stored);
            break;
    }
    ++cell_;
}

void table_writer::text(std::string_view plain) {
    if (format_ != format::txt) start_cell();
    switch (format_) {
        case format::txt:
            // Shown as given, without the conversion name() makes, so plain must already be fit
            // for a screen.
            txt_.put(cell_, plain, characters_in(plain));
            break;
        case format::csv:
            put_csv(plain);
            break;
        case format::json:
            put_json(plain);
            break;
    }
    ++cell_;
}

void table_writer::end_row() {
    if (format_ == format::txt) {
        txt_.end();
    } else {
        out_.write(row_end_);
    }
    cell_ = 0;
    any_row_ = true;
}

void table_writer::finish() {
    if (format_ == format::txt) txt_.close();
    // With no row ended the opening bracket has not been written either, so both are written here.
    if (format_ == format::json) out_.write(any_row_ ? "\n]\n" : "[]\n");
}

}  // namespace report
