// Numbers as the report writes them: integers in decimal, prices and totals
// with the digits the bill display shows ("%f": six after the point). Done
// without printf, which needs the locale and is slow: the usual price or
// total exactly in integer arithmetic, any other finite value with
// to_chars; both give printf's correctly rounded digits.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace report {

// Enough for any int64 and for "%f" of any double (309 digits before the
// point): a sum of many totals may be far beyond any one of them.
inline constexpr std::size_t number_text_room = 320;

// Each writes at dst (which has number_text_room bytes) and returns the end.
inline char* put_integer(char* dst, std::int64_t value) {
    return std::to_chars(dst, dst + number_text_room, value).ptr;
}
// "%f" of value: "nan", "-nan", "inf" or "-inf" when it is not finite.
char* put_fixed6(char* dst, double value);

// An amount as "%f" shows it, in integers of 10^-6: sums of these are
// exact, so a total is the sum of its rows to the last digit.
__extension__ using millionths = __int128;

// The amount "%f" shows of value (rounded to nearest, ties to even, as
// printf does); false when value is not finite or its amount does not fit
// 128 bits (beyond 10^32).
bool to_millionths(double value, millionths& amount);
// The amount with six decimals, as "%f" shows it ("-12.500000"; zero has
// no sign).
char* put_millionths(char* dst, millionths amount);

}  // namespace report
