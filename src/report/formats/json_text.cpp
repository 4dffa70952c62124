#include "report/formats/json_text.hpp"

#include <cstddef>
#include <cstdint>

namespace report {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 character at bytes[i], or 0 when the bytes
// there are no character; then *skip is the length of the maximal invalid
// run to replace (at least 1).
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

void append_escaped(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = utf8_character(bytes, i, &skip);
        if (length == 0) {
            out += replacement;
            i += skip;
        } else if (length == 1 && needs_escape(static_cast<unsigned char>(bytes[i]))) {
            append_escaped(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

}  // namespace report
