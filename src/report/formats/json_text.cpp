/*
 * Writes stored bytes as a JSON string by walking them character by character: invalid runs are
 * replaced, the few ASCII characters JSON forbids in a string are escaped, and the rest is copied.
 */
#include "report/formats/json_text.hpp"

#include <cstddef>
#include <cstdint>

#include "console/utf8.hpp"

namespace report {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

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

// 0x7F is left alone, as JSON lets it stand unescaped in a string.
bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(bytes, i, &skip);
        if (length == 0) {
            // One replacement stands for all skip bytes, so the output can have fewer characters
            // than the input had bad bytes.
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
