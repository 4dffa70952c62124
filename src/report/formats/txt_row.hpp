// A txt row made in place in an output stream's buffer: the blanks of the
// whole row put at once, then each cell's text copied to its place, and a
// right-aligned integer's digits written straight into theirs. A cell wider
// than its column (or whose text has more bytes than characters) pushes the
// rest of its line: the row is then written out up to it, and made anew
// behind it. The common cell is inline here, the rest in txt_row.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "report/formats/column.hpp"
#include "report/formats/number_text.hpp"
#include "report/formats/output_stream.hpp"

namespace report {

class txt_row {
  public:
    txt_row(std::span<const column> columns, output_stream& out);

    // The cells of a row are put in order, numbered from 0. Shown is the
    // cell's text, of so many characters as a terminal shows.
    void put(std::size_t cell, std::string_view shown, std::size_t characters) {
        const place& p = places_[cell];
        const std::size_t pad = characters < p.width ? p.width - characters : 0;
        const std::size_t before = p.right ? pad : 0;
        const std::size_t after = p.pads_after ? pad : 0;
        char* slot = slot_of(p);
        if (before + shown.size() + after > p.width) {
            spill(cell, slot, before, shown, after);
            return;
        }
        std::memcpy(slot + before, shown.data(), shown.size());
        at_ = slot + before + shown.size() + after;
    }

    void put_whole(std::size_t cell, std::int64_t value) {
        const place& p = places_[cell];
        // A negative value is beyond every column's widest here.
        const auto magnitude = static_cast<std::uint64_t>(value);
        if (!p.digits_in_place || magnitude > p.widest) {
            put_whole_text(cell, value);
            return;
        }
        at_ = slot_of(p) + p.width;
        put_digits_ending_at(at_, magnitude);
    }

    // The end of the line.
    void end() {
        if (!open_) at_ = out_.room(1);
        *at_ = '\n';
        out_.done(at_ + 1);
        open_ = false;
    }

    // What there is of a row that was not ended.
    void close() {
        if (open_) out_.done(at_);
        open_ = false;
    }

  private:
    struct place {
        std::size_t width;
        std::size_t lead;      // the blanks between it and the cell before
        std::size_t rest;      // the blanks from its lead to the row's end, no cell pushed
        std::uint64_t widest;  // the largest integer it shows without pushing its line
        bool right;
        bool digits_in_place;  // right-aligned and of some width
        bool pads_after;       // left-aligned and not the last: blanks after its text
    };

    // Where the cell's own characters go, after its lead. While a row is
    // open, the room from at_ holds blanks to the row's end as if no cell
    // were pushed, and a byte more for the line's end.
    char* slot_of(const place& p) {
        if (!open_) open(p.rest);
        return at_ + p.lead;
    }
    void open(std::size_t n);  // n blanks
    void spill(std::size_t cell, char* slot, std::size_t before, std::string_view shown,
               std::size_t after);
    void put_whole_text(std::size_t cell, std::int64_t value);
    void put_blanks(std::size_t n);

    output_stream& out_;
    std::vector<place> places_;
    bool open_ = false;
    char* at_ = nullptr;  // where the next cell's lead goes
};

}  // namespace report
