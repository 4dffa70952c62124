#include "console/utf8.hpp"

namespace console {

std::size_t utf8_character(std::string_view bytes, std::size_t i, std::size_t* skip) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    std::size_t have = length == 0 ? 0 : 1;
    while (have > 0 && have < length && i + have < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + have]);
        if (next < low || next > high) break;
        low = 0x80;
        high = 0xBF;
        ++have;
    }
    if (have == length && length > 0) return length;
    *skip = have > 0 ? have : 1;
    return 0;
}

}  // namespace console
