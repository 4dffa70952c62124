// Where the valid UTF-8 characters of any bytes are: a name or a counter is
// whatever bytes were typed or planted, so each text that shows them
// decides byte by byte what it may pass on as text.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// Length of the valid UTF-8 character at bytes[i] (no overlong form, no
// surrogate, nothing above U+10FFFF), or 0 when the bytes there are none;
// then *skip is the length of the maximal invalid run there (at least 1).
std::size_t utf8_character(std::string_view bytes, std::size_t i, std::size_t* skip);

// The length of the character a lead byte announces; 1 for a byte that
// leads none (ASCII, a continuation byte, C0, C1, F5 to FF).
std::size_t utf8_announced_length(unsigned char lead);

// Whether byte continues a character (10xxxxxx).
inline bool is_utf8_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The code point of the character of length bytes at bytes[i], which
// utf8_character found valid.
char32_t utf8_code_point(std::string_view bytes, std::size_t i, std::size_t length);

}  // namespace console
