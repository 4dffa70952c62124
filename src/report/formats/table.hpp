// Rows of a listing in the three output formats, written as they come:
// - txt, for a person: fixed-width columns under a header, names as a screen
//   shows them; a value wider than its column pushes the rest of its line;
// - csv (RFC 4180): a header row, lines ending in CR LF, a field quoted when
//   it holds a comma, quote, CR or LF or begins or ends with a blank, names
//   as their stored bytes;
// - json: one array of objects, one object a line, names as UTF-8 strings,
//   numbers as numbers, a real that is not finite as null.
// Reals are written with the display's digits ("%f"), or rounded from
// them to fewer decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/formats/column.hpp"
#include "report/formats/number_text.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/txt_row.hpp"

namespace report {

enum class format { txt, csv, json };

// A format by its name, in any case; what the names are, for a refusal.
std::optional<format> format_named(std::string_view name);
inline constexpr const char* format_names = "txt, csv or json";

class table_writer {
  public:
    // Reals and amounts with decimals places (shown_decimals: the screen's).
    table_writer(format f, std::span<const column> columns, output_stream& out,
                 int decimals = shown_decimals);

    // The header, or the opening of the array.
    void begin();
    // The cells of one row, in the order of the columns, then end_row().
    // In txt a row is made in the stream's buffer: nothing else writes to
    // the stream from a row's first cell to its end_row().
    void integer(std::int64_t value);
    void real(double value);
    // An exact amount (one that round_millionths gave when decimals are
    // fewer than six), with the digits real gives.
    void amount(millionths value);
    void name(std::string_view stored);
    void text(std::string_view plain);
    void end_row();
    // The closing of the array (in txt, what there is of a row not ended).
    void finish();

  private:
    void start_cell();
    void put_csv(std::string_view field);
    void put_json(std::string_view bytes);
    char* put_real(char* dst, double value) const;

    format format_;
    std::span<const column> columns_;
    output_stream& out_;
    txt_row txt_;
    // What goes before each cell in csv and json: the separator, and in
    // JSON the key. Made once, as the keys are the same on every row.
    std::vector<std::string> leads_;
    std::string_view row_end_;
    std::string scratch_;
    std::size_t cell_ = 0;
    bool any_row_ = false;
    int decimals_;
    // A txt column's last real as shown: many rows share a price.
    struct shown_real {
        bool known = false;
        std::uint64_t bits = 0;
        std::string text;
    };
    std::vector<shown_real> last_reals_;
};

}  // namespace report
