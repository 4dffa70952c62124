#include "report/formats/number_text.hpp"

#include <bit>
#include <cmath>
#include <cstdio>

namespace report {
namespace {

// A double is m * 2^e with an integer m. When its integer part fits 64 bits
// and its fraction needs at most 44 bits (prices and totals nearly always),
// the six decimals are worked out exactly in integers, rounded to nearest
// with ties to even as printf does; any other value returns nullptr.
constexpr int max_fraction_bits = 44;  // so that fraction * 10^6 < 2^64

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
    for (int i = 5; i >= 0; --i) {
        dst[i] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    return dst + 6;
}

}  // namespace

char* put_fixed6(char* dst, double value) {
    if (!std::isfinite(value)) {
        // The rare case keeps printf's own spelling, sign of a NaN included.
        int n = std::snprintf(dst, number_text_room, "%f", value);
        return dst + (n > 0 ? n : 0);
    }
    if (char* end = put_fixed6_in_integers(dst, value)) return end;
    return std::to_chars(dst, dst + number_text_room, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace report
