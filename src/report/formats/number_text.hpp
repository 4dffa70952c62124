// Numbers as the report writes them: integers in decimal, prices and totals
// with the digits the bill display shows ("%f": six after the point). Done
// without printf, which needs the locale and is slow: the usual price or
// total exactly in integer arithmetic, any other finite value with
// to_chars; both give printf's correctly rounded digits.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace report {

// Enough for any int64 and for "%f" of any double (309 digits before the
// point): a sum of many totals may be far beyond any one of them.
inline constexpr std::size_t number_text_room = 320;

// Each writes at dst (which has number_text_room bytes) and returns the end.
inline char* put_integer(char* dst, std::int64_t value) {
    return std::to_chars(dst, dst + number_text_room, value).ptr;
}

// The two digits of each number below 100, in order.
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of value written from the right, two at a time, so that they
// end at end: for a right-aligned column, in place.
inline void put_digits_ending_at(char* end, std::uint64_t value) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        std::memcpy(end - 2, digit_pairs + 2 * value, 2);
    } else {
        end[-1] = static_cast<char>('0' + value);
    }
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

// A report shows an amount with the screen's six decimals, or with fewer:
// that six-decimal text rounded half away from zero ("1.005000" is "1.01"
// at 2, "-0.125000" is "-0.13", "2.500000" is "3" at 0), for a ledger kept
// in cents. An amount rounded to zero has no sign.
inline constexpr int shown_decimals = 6;

// The "%f" text at [begin, end) rounded to decimals places in place; the
// new end. Text without a point ("inf", "nan") stays as it is.
char* round_fixed6(char* begin, char* end, int decimals);
// The same rounding of an amount.
millionths round_millionths(millionths amount, int decimals);
// An amount that round_millionths gave, with decimals places.
char* put_amount(char* dst, millionths amount, int decimals);

}  // namespace report
