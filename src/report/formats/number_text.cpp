#include "report/formats/number_text.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace report {
namespace {

// A double is m * 2^e with an integer m. When its integer part fits 64 bits
// and its fraction needs at most 44 bits (prices and totals nearly always),
// the six decimals are worked out exactly in integers, rounded to nearest
// with ties to even as printf does; any other value returns nullptr.
constexpr int max_fraction_bits = 44;  // so that fraction * 10^6 < 2^64

// Six digits, leading zeros kept, two at a time: every price and total of
// a listing ends so.
char* put_six_digits(char* dst, std::uint64_t value) {
    const std::uint64_t parts[3] = {value / 10000, value / 100 % 100, value % 100};
    for (std::uint64_t part : parts) {
        std::memcpy(dst, digit_pairs + 2 * part, 2);
        dst += 2;
    }
    return dst;
}

char* put_fixed6_in_integers(char* dst, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased_exponent == 0) return nullptr;  // zero or subnormal: rare
    m |= std::uint64_t{1} << 52;
    int e = biased_exponent - 1075;
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;

    std::uint64_t whole = 0;
    std::uint64_t millionths = 0;
    if (e >= 0) {
        if (static_cast<int>(std::bit_width(m)) + e > 64) return nullptr;
        whole = m << e;
    } else {
        const int shift = -e;
        if (shift > max_fraction_bits) return nullptr;
        const std::uint64_t below = (std::uint64_t{1} << shift) - 1;
        whole = m >> shift;
        const std::uint64_t scaled = (m & below) * 1000000;
        millionths = scaled >> shift;
        const std::uint64_t rest = scaled & below;
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (millionths & 1) != 0)) ++millionths;
        if (millionths == 1000000) {
            ++whole;  // below 2^53 here: no overflow
            millionths = 0;
        }
    }
    if ((bits >> 63) != 0) *dst++ = '-';
    dst = std::to_chars(dst, dst + number_text_room, whole).ptr;
    *dst++ = '.';
    return put_six_digits(dst, millionths);
}

__extension__ using unsigned_millionths = unsigned __int128;

constexpr std::uint64_t million = 1000000;

// The decimal digits of value, which is below 10^38.
char* put_wide(char* dst, unsigned_millionths value) {
    constexpr std::uint64_t nineteen_digits = 10000000000000000000u;
    if (value <= std::numeric_limits<std::uint64_t>::max())
        return std::to_chars(dst, dst + number_text_room, static_cast<std::uint64_t>(value)).ptr;
    dst = put_wide(dst, value / nineteen_digits);
    auto low = static_cast<std::uint64_t>(value % nineteen_digits);
    for (int i = 18; i >= 0; --i) {
        dst[i] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    return dst + 19;
}

}  // namespace

bool to_millionths(double value, millionths& amount) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased_exponent == 0x7FF) return false;
    unsigned_millionths magnitude = 0;
    // Zero and the subnormals are far below half a millionth.
    if (biased_exponent != 0) {
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
        const int e = biased_exponent - 1075;
        // m < 2^53 and 10^6 < 2^20: m * 2^e * 10^6 stays below 2^127.
        if (e > 127 - 53 - 20) return false;
        const unsigned_millionths scaled = static_cast<unsigned_millionths>(m) * million;
        if (e >= 0) {
            magnitude = scaled << e;
        } else if (-e < 80) {
            // Rounded to nearest, ties to even; scaled < 2^73, so a shift
            // of 80 or more leaves less than half.
            const int shift = -e;
            magnitude = scaled >> shift;
            const unsigned_millionths rest = scaled & ((unsigned_millionths{1} << shift) - 1);
            const unsigned_millionths half = unsigned_millionths{1} << (shift - 1);
            if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
        }
    }
    amount = (bits >> 63) != 0 ? -static_cast<millionths>(magnitude)
                               : static_cast<millionths>(magnitude);
    return true;
}

char* put_millionths(char* dst, millionths amount) {
    // Through the unsigned type: the negation of the lowest value is defined there.
    auto magnitude = static_cast<unsigned_millionths>(amount);
    if (amount < 0) {
        *dst++ = '-';
        magnitude = -magnitude;
    }
    std::uint64_t fraction = 0;
    // A division of 128 bits is a call of its own; the usual amount needs none.
    if (magnitude <= std::numeric_limits<std::uint64_t>::max()) {
        const auto narrow = static_cast<std::uint64_t>(magnitude);
        dst = std::to_chars(dst, dst + number_text_room, narrow / million).ptr;
        fraction = narrow % million;
    } else {
        dst = put_wide(dst, magnitude / million);
        fraction = static_cast<std::uint64_t>(magnitude % million);
    }
    *dst++ = '.';
    return put_six_digits(dst, fraction);
}

char* put_fixed6(char* dst, double value) {
    if (!std::isfinite(value)) {
        // The rare case keeps printf's own spelling, sign of a NaN included.
        int n = std::snprintf(dst, number_text_room, "%f", value);
        return dst + (n > 0 ? n : 0);
    }
    if (char* end = put_fixed6_in_integers(dst, value)) return end;
    return std::to_chars(dst, dst + number_text_room, value, std::chars_format::fixed, 6).ptr;
}

namespace {

bool all_zeros(const char* begin, const char* end) {
    return std::all_of(begin, end, [](char c) { return c == '0' || c == '.'; });
}

// Adds one in the last place of the digits at [begin, end), over the
// point; a carry out of the first digit makes room for a new one.
char* add_one_in_last_place(char* begin, char* end) {
    for (char* p = end; p != begin;) {
        --p;
        if (*p == '.') continue;
        if (*p != '9') {
            ++*p;
            return end;
        }
        *p = '0';
    }
    std::memmove(begin + 1, begin, static_cast<std::size_t>(end - begin));
    *begin = '1';
    return end + 1;
}

}  // namespace

char* round_fixed6(char* begin, char* end, int decimals) {
    char* point = std::find(begin, end, '.');
    if (point == end || decimals >= shown_decimals) return end;
    char* digits = begin + (*begin == '-' ? 1 : 0);
    // Half away from zero: the first digit dropped alone decides.
    const bool up = point[1 + decimals] >= '5';
    end = decimals == 0 ? point : point + 1 + decimals;
    if (up) end = add_one_in_last_place(digits, end);
    if (digits != begin && all_zeros(digits, end)) {
        std::memmove(begin, digits, static_cast<std::size_t>(end - digits));
        --end;
    }
    return end;
}

millionths round_millionths(millionths amount, int decimals) {
    if (decimals >= shown_decimals) return amount;
    unsigned_millionths unit = 1;
    for (int i = decimals; i < shown_decimals; ++i) unit *= 10;
    auto magnitude = static_cast<unsigned_millionths>(amount);
    if (amount < 0) magnitude = -magnitude;
    magnitude = (magnitude + unit / 2) / unit * unit;
    return amount < 0 ? -static_cast<millionths>(magnitude) : static_cast<millionths>(magnitude);
}

char* put_amount(char* dst, millionths amount, int decimals) {
    char* end = put_millionths(dst, amount);
    if (decimals >= shown_decimals) return end;
    return end - (shown_decimals - decimals) - (decimals == 0 ? 1 : 0);
}

}  // namespace report
