#include "report/check/quoting.hpp"

#include "console/utf8.hpp"

namespace report {
namespace {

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

bool is_c1_control(std::string_view character) {
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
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
        if (length == 0 || is_c1_control(character)) {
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
