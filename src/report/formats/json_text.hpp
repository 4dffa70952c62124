// Stored names as JSON strings. A name is any 19 or 20 bytes; JSON text must
// be valid UTF-8, so each maximal run of bytes that does not form a valid
// UTF-8 character becomes U+FFFD (as decoders that replace errors do), and
// quotes, backslashes and control characters are escaped.
#pragma once

#include <string>
#include <string_view>

namespace report {

// Appends bytes to out as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view bytes);

// Whether bytes go between the quotes unchanged because they are printable
// ASCII without a quote or backslash: the common case, looked at quickly.
inline bool json_as_is(std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E || b == '"' || b == '\\') return false;
    }
    return true;
}

}  // namespace report
