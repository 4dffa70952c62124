/*
 * Turns the rows a sheet_cursor yields into customer or bill records, gathering problems instead
 * of stopping at the first. The header is matched against a fixed table of titles, giving each
 * column's place; the data rows are then decoded by place, so the column order is free. A
 * short-lived row_reader serves each row: a problem said through it marks the row unsound, and
 * read_rows keeps only sound rows. Whether the sheet has a number or bill column decides between
 * the strict rules and the restore's looser ones.
 */
#include "import/sheet_rows.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "console/input.hpp"
#include "console/name_cut.hpp"
#include "console/screen_name.hpp"
#include "report/check/quoting.hpp"
#include "storage/coding.hpp"

namespace import {
namespace {

// The values index column_places, so they must stay dense from 0 and column_count must grow with
// them.
enum class column { number, name, price, customer, units, bill, total };

struct column_entry {
    const char* title;
    column which;
    // Asked of the header only: a required column must be there, while what an empty field means
    // is for the row's readers to say.
    bool required;
};

// In the order of the exports' columns.
constexpr std::array<column_entry, 3> customer_columns = {{
    {"number", column::number, false},
    {"name", column::name, true},
    {"price", column::price, true},
}};

constexpr std::array<column_entry, 6> bill_columns = {{
    {"bill", column::bill, false},
    {"customer", column::customer, true},
    {"name", column::name, false},
    {"price", column::price, false},
    {"units", column::units, true},
    {"total", column::total, false},  // worked out, never stored: read and not used
}};

constexpr std::size_t column_count = 7;

std::span<const column_entry> columns_of(sheet_kind kind) {
    if (kind == sheet_kind::customers) return customer_columns;
    return bill_columns;
}

const char* kind_name(sheet_kind kind) {
    return kind == sheet_kind::customers ? "customers" : "bills";
}

// Only the typed text is lowered, so the tables' titles must be in lower case. Just A to Z are
// folded and nothing is trimmed: "Price" matches price, " price" does not.
bool same_title(std::string_view typed, std::string_view title) {
    if (typed.size() != title.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != title[i]) return false;
    }
    return true;
}

std::string title_list(sheet_kind kind) {
    std::string text;
    for (const column_entry& c : columns_of(kind)) {
        if (!text.empty()) text += ", ";
        text += c.title;
    }
    return text;
}

// Where each column is in a row; none for a column the sheet lacks.
class column_places {
  public:
    // No index into a row can equal this. Code that asks for a field must know first that its
    // column is there, since at hands this value out unchecked.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    column_places() { places_.fill(none); }
    std::size_t& operator[](column c) { return places_[static_cast<std::size_t>(c)]; }
    std::size_t at(column c) const { return places_[static_cast<std::size_t>(c)]; }
    bool has(column c) const { return at(c) != none; }

  private:
    std::array<std::size_t, column_count> places_;
};

const column_entry* entry_of(sheet_kind kind, std::string_view typed) {
    for (const column_entry& c : columns_of(kind)) {
        if (same_title(typed, c.title)) return &c;
    }
    return nullptr;
}

// Says everything wrong with the header in one pass. For a bills header "Units,customer" it gives
// units place 0 and customer place 1, so a row "12,7" is 12 units for customer 7.
column_places find_columns(sheet_kind kind, const sheet_row& header,
                           std::vector<problem>& problems) {
    column_places places;
    auto say = [&](std::string what) {
        problems.push_back({problem_kind::column, header.line, std::move(what)});
    };
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string_view typed = header.fields[i];
        const column_entry* c = entry_of(kind, typed);
        if (c == nullptr) {
            say("the column " + quoted(typed) + " is none of " + kind_name(kind) + "' (" +
                title_list(kind) + ")");
        } else if (places.has(c->which)) {
            // The first of the two keeps its place. The sheet is refused for its rows anyway, as
            // read_rows decodes none once a problem stands.
            say(std::string("the column ") + c->title + " is there twice");
        } else {
            places[c->which] = i;
        }
    }
    for (const column_entry& c : columns_of(kind)) {
        if (c.required && !places.has(c.which)) say(std::string("no column ") + c.title);
    }
    return places;
}

// The whole field as the menu reads a number: an optional sign and digits,
// within 32 bits.
std::optional<std::int32_t> whole_number(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    // Catches an empty field as well as a lone sign.
    if (at == end) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; at != end; ++at) {
        // Bytes below '0' wrap round to large values, so one compare refuses everything but
        // digits.
        const auto digit = static_cast<unsigned char>(*at - '0');
        if (digit > 9) return std::nullopt;
        magnitude = magnitude * 10 + digit;
        // Tested at each digit, so the 64-bit value cannot overflow however long the field is.
        // 2^31 itself passes, because "-2147483648" needs it; without the minus the INT32_MAX test
        // below refuses it.
        if (magnitude > (std::int64_t{1} << 31)) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A real with a decimal comma, as a spreadsheet of some countries writes
// it: what to write instead, if that would be a number.
std::string comma_advice(std::string_view text) {
    const std::size_t comma = text.find(',');
    // One comma is taken for a decimal one: "12,5" gives " (write 12.5)". With two, as in
    // "1,234,5", there is no telling which, so nothing is advised.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return "";
    std::string with_point(text);
    with_point[comma] = '.';
    if (!console::decimal_real(with_point)) return "";
    return " (write " + with_point + ")";
}

// Holds references to the row, the places and the problems, so it must not outlive the row it was
// made for. The row's width has to be checked first, as field indexes without a check.
class row_reader {
  public:
    row_reader(const sheet_row& row, const column_places& places, bool numbered,
               std::vector<problem>& problems)
        : row_(row), places_(places), numbered_(numbered), problems_(problems) {}

    bool has(column c) const { return places_.has(c); }
    std::string_view field(column c) const { return row_.fields[places_.at(c)]; }

    void say(problem_kind kind, std::string what) {
        problems_.push_back({kind, row_.line, std::move(what)});
        sound_ = false;
    }
    bool sound() const { return sound_; }

    // For a required column only, since it does not ask whether the column is there. After a
    // problem the 0 returned is a filler that goes no further: the row is unsound and is dropped.
    std::int32_t number(column c, const char* title) {
        const std::optional<std::int32_t> n = whole_number(field(c));
        if (!n) [[unlikely]] {
            say_not_a_number(c, title);
            return 0;
        }
        // A restore takes negative numbers as they are; on any other sheet they are a problem.
        if (!numbered_ && *n < 0) [[unlikely]]
            say_below_zero(c, title);
        return *n;
    }

    // None on a sheet without numbers, where the column may not exist. On a numbered sheet, none
    // comes only with a problem said.
    std::optional<std::int32_t> restore_number(column c, const char* title) {
        if (!numbered_) return std::nullopt;
        if (field(c).empty()) {
            say(problem_kind::number_missing,
                std::string("no ") + title +
                    " number: a row of a sheet with numbers keeps its own");
            return std::nullopt;
        }
        return number(c, title);
    }

    float price() {
        const std::string_view text = field(column::price);
        const std::optional<float> value = console::decimal_real(text);
        if (!value) {
            say(problem_kind::not_a_number,
                "price " + quoted(text) + " is not a number" + comma_advice(text));
            return 0;
        }
        if (!numbered_ && *value < 0)
            say(problem_kind::negative, "price " + std::string(text) + " is below 0");
        return *value;
    }

    // A sheet's name is stored whole or refused; a restore's as the menu
    // stores a typed one.
    storage::name_field name() {
        const std::string_view text = field(column::name);
        // No problem is ever said for a restore's name: a long one is cut, where the tests below
        // would refuse it.
        if (numbered_)
            return storage::make_name(
                text.substr(0, console::cut_length(text, storage::max_name_length)));
        if (text.empty()) {
            say(problem_kind::name, "an empty name");
        } else if (console::has_screen_controls(text)) {
            say(problem_kind::name, "the name " + quoted(text) + " holds a control byte");
        } else if (text.size() > storage::max_name_length) {
            // The 19 is written out in the text, so it must change along with
            // storage::max_name_length.
            say(problem_kind::name, "the name " + quoted(text) + " is " +
                                        std::to_string(text.size()) +
                                        " bytes long; a name holds at most 19");
        }
        return storage::make_name(text);
    }

  private:
    // Apart from number, which every row calls and few rows need them.
    [[gnu::noinline]] void say_not_a_number(column c, const char* title) {
        say(problem_kind::not_a_number,
            std::string(title) + " " + quoted(field(c)) + " is not a number");
    }
    [[gnu::noinline]] void say_below_zero(column c, const char* title) {
        say(problem_kind::negative,
            std::string(title) + " " + std::string(field(c)) + " is below 0");
    }

    const sheet_row& row_;
    const column_places& places_;
    bool numbered_;
    std::vector<problem>& problems_;
    bool sound_ = true;
};

void read_customer(row_reader& r, customer_row& out) {
    out.number = r.restore_number(column::number, "customer");
    out.name = r.name();
    out.price = r.price();
}

// The total column does not count: a sheet of customer, units and total keeps no extras.
bool has_extras(const column_places& places) {
    return places.has(column::bill) || places.has(column::name) || places.has(column::price);
}

void read_bill(row_reader& r, bill_row& out) {
    out.customer = r.number(column::customer, "customer");
    out.units = r.number(column::units, "units");
}

void read_name_and_price(row_reader& r, bill_extras& out, std::string& names) {
    // An empty name or price on a sheet's row is one not given; a restore
    // keeps an empty name as the menu stores one.
    if (r.has(column::name) && (!r.field(column::name).empty() || r.has(column::bill))) {
        const std::string_view text = r.field(column::name);
        // A restore's name is kept as the menu keeps one; a sheet's is only
        // compared with its customer's.
        const std::string_view kept =
            r.has(column::bill)
                ? text.substr(0, console::cut_length(text, storage::max_name_length))
                : text;
        // Longer than any name a register holds, it is never its customer's.
        const std::size_t size = std::min<std::size_t>(kept.size(), name_place::not_given - 1);
        out.name = {.at = names.size(), .size = static_cast<std::uint32_t>(size)};
        // Appended without a separator, so only the place and size tell names apart: after "Ann"
        // and "Bob" the text is "AnnBob", with Bob at 3, size 3.
        names.append(kept.substr(0, size));
    }
    if (r.has(column::price) && !r.field(column::price).empty()) out.price = r.price();
}

// Guards the lookups by place: every place found is below the header's width, so a row of that
// same width has a field there.
bool right_width(const sheet_row& row, std::size_t width, std::vector<problem>& problems) {
    if (row.fields.size() == width) return true;
    problems.push_back({problem_kind::fields, row.line,
                        std::to_string(row.fields.size()) +
                            (row.fields.size() == 1 ? " field" : " fields") +
                            " where the header has " + std::to_string(width)});
    return false;
}

}  // namespace

std::string quoted(std::string_view text) {
    return report::quoted_bytes(text);
}

sheet_rows read_rows(sheet_kind kind, sheet_cursor& cursor, std::vector<problem>& problems) {
    sheet_rows out;
    sheet_row row;
    // Either there is no header or the sheet is out of shape at it; the cursor's fault tells the
    // caller.
    if (!cursor.next(row)) return out;
    const std::size_t width = row.fields.size();
    const column_places places = find_columns(kind, row, problems);
    // problems must come in empty: one left from before would make a good header look refused and
    // no row would be read.
    if (!problems.empty()) {
        // The rest is only looked at for its shape.
        while (cursor.next(row)) {
        }
        return out;
    }
    // Set before any row_reader is made, since it picks the rules each field is read by.
    out.numbered = places.has(kind == sheet_kind::customers ? column::number : column::bill);
    const bool with_extras = kind == sheet_kind::bills && has_extras(places);
    // Taken after the header, so it counts only what is left. Line ends inside quoted fields count
    // too, so it may be too many but never too few, and the vectors do not move as they fill.
    const std::size_t most = cursor.rows_at_most();
    if (kind == sheet_kind::customers) {
        out.customers.reserve(most);
    } else {
        out.bills.reserve(most);
        if (with_extras) out.extras.reserve(most);
    }
    // Ends at a fault as well as at the end, so the rows returned may be only the first part of
    // the sheet: the cursor's fault must be looked at before they are used.
    while (cursor.next(row)) {
        ++out.rows_read;
        // The row is counted but not decoded, and reading goes on so that later rows' problems are
        // told too.
        if (!right_width(row, width, problems)) continue;
        row_reader r(row, places, out.numbered, problems);
        if (kind == sheet_kind::customers) {
            customer_row c;
            c.line = row.line;
            read_customer(r, c);
            if (r.sound()) out.customers.push_back(c);
        } else {
            bill_row b;
            b.line = row.line;
            bill_extras extras;
            if (with_extras) extras.number = r.restore_number(column::bill, "bill");
            read_bill(r, b);
            // The name goes into the shared text before the row is known to be sound, as its price
            // is read after it. The old length lets a dropped row's name be taken out again.
            const std::size_t names_before = out.names.size();
            if (with_extras) read_name_and_price(r, extras, out.names);
            if (!r.sound()) {
                out.names.resize(names_before);
                continue;
            }
            // Both are pushed only here, for a sound row, so that extras[i] stays beside bills[i],
            // which extras_of relies on.
            out.bills.push_back(b);
            if (with_extras) out.extras.push_back(extras);
        }
    }
    return out;
}

}  // namespace import
