/*
 * Lays out txt rows over blanks in the stream's buffer, from places worked out once in the
 * constructor. open() takes the room and blanks it, the cells are copied in while at_ moves along,
 * and a cell that does not fit goes through spill(), which hands over the row so far and opens the
 * remainder anew.
 */
#include "report/formats/txt_row.hpp"

#include <cassert>
#include <limits>

namespace report {
namespace {

constexpr std::size_t txt_gap = 2;
constexpr std::string_view blanks =
    "                                                                ";

// The largest integer of width digits or fewer (any, from 19 digits on).
std::uint64_t widest_in(std::size_t width) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (width > std::numeric_limits<std::int64_t>::digits10) return largest;
    std::uint64_t widest = 0;
    for (std::size_t i = 0; i < width; ++i) widest = widest * 10 + 9;
    return widest;
}

}  // namespace

txt_row::txt_row(std::span<const column> columns, output_stream& out)
    : out_(out), places_(columns.size()) {
    std::size_t rest = 0;
    // Taken from the last column back, so that rest adds up: widths 8 and 12 give 14 for the
    // second column and 22 for the first.
    for (std::size_t i = columns.size(); i-- > 0;) {
        const column& c = columns[i];
        place& p = places_[i];
        p.width = c.width;
        p.lead = i == 0 ? 0 : txt_gap;
        rest += p.lead + c.width;
        p.rest = rest;
        p.widest = widest_in(c.width);
        p.right = c.side == align::right;
        p.digits_in_place = p.right && c.width > 0;
        p.pads_after = c.side == align::left && i + 1 < columns.size();
    }
    // Strictly less, because open() asks for one byte more, for the line's end.
    assert(rest < output_stream::capacity);
}

void txt_row::open(std::size_t n) {
    at_ = out_.room(n + 1);
    std::memset(at_, ' ', n);
    open_ = true;
}

void txt_row::put_blanks(std::size_t n) {
    for (; n > blanks.size(); n -= blanks.size()) out_.write(blanks);
    out_.write(blanks.substr(0, n));
}

void txt_row::spill(std::size_t cell, char* slot, std::size_t before, std::string_view shown,
                    std::size_t after) {
    const auto lead = static_cast<std::size_t>(slot - at_);
    // Counts only the cells before this one; its lead and padding are written again below.
    out_.done(at_);
    put_blanks(lead + before);
    out_.write(shown);
    put_blanks(after);
    open(cell + 1 < places_.size() ? places_[cell + 1].rest : 0);
}

void txt_row::put_whole_text(std::size_t cell, std::int64_t value) {
    char digits[number_text_room];
    const std::string_view shown(digits, put_integer(digits, value));
    put(cell, shown, shown.size());
}

}  // namespace report
