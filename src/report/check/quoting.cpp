/*
 * Turns raw bytes into a double-quoted string in C notation, one UTF-8 character at a time.
 * One-byte characters go through the ASCII escapes, longer ones are copied whole unless they hold
 * screen controls, and bytes that form no valid character come out in hex.
 */
#include "report/check/quoting.hpp"

#include "console/screen_name.hpp"
#include "console/utf8.hpp"

namespace report {
namespace {

// The high four bits pick the first digit and the low four the second, so 0x1B becomes \x1b. The
// unsigned type keeps bytes from 0x80 up from giving a negative index.
void append_hex(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

// One ASCII byte as a C string shows it.
void append_ascii(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '"':
            out += "\\\"";
            return;
        default:
            break;
    }
    if (c < 0x20 || c == 0x7F) {
        append_hex(out, c);
    } else {
        out += static_cast<char>(c);
    }
}

}  // namespace

std::string quoted_bytes(std::string_view bytes) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(bytes, i, &skip);
        if (length == 1) {
            append_ascii(out, static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const std::string_view character = bytes.substr(i, length == 0 ? skip : length);
        // A C1 control is one of the screen's.
        if (length == 0 || console::has_screen_controls(character)) {
            // Each byte is escaped on its own: U+0085, stored as C2 85, shows as \xc2\x85.
            for (const char c : character) append_hex(out, static_cast<unsigned char>(c));
        } else {
            out += character;
        }
        i += character.size();
    }
    out += '"';
    return out;
}

}  // namespace report
