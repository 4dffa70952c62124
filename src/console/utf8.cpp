/*
 * Splits raw bytes into characters: utf8_character takes the length from the lead byte, then
 * checks each continuation byte against a range that the lead may narrow, and utf8_code_point
 * decodes what passed, with no checks of its own.
 */
#include "console/utf8.hpp"

namespace console {

std::size_t utf8_announced_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::size_t utf8_character(std::string_view bytes, std::size_t i, std::size_t* skip) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return 1;
    const std::size_t length = utf8_announced_length(lead);
    if (length == 1) {
        *skip = 1;
        return 0;
    }
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    std::size_t have = 1;
    // A character cut off by the end stops here too: E2 82 alone gives *skip 2, while E0 80 fails
    // the narrowed range and gives *skip 1.
    while (have < length && i + have < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + have]);
        if (next < low || next > high) break;
        // Only the second byte's range is ever narrowed.
        low = 0x80;
        high = 0xBF;
        ++have;
    }
    if (have == length) return length;
    *skip = have;
    return 0;
}

char32_t utf8_code_point(std::string_view bytes, std::size_t i, std::size_t length) {
    // The lead byte's bits below its length marker, then six from each
    // continuation byte.
    static constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = static_cast<unsigned char>(bytes[i]) & lead_bits[length];
    for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    return c;
}

}  // namespace console
