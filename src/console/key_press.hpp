// Which bytes belong to one key press. A key may send several bytes (an
// arrow key sends ESC [ A, a letter like é two bytes of UTF-8); the key
// wait takes the whole key and leaves whatever was typed after it.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// No key sends more bytes than this.
inline constexpr std::size_t max_key_length = 16;

// Whether a key press that began with key sends more bytes.
bool key_goes_on(std::string_view key);

}  // namespace console
