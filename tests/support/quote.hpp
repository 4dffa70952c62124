// Bytes as one quoted string with C-style escapes, for messages: blanks at
// line ends, zero bytes and control characters all stay visible.
#pragma once

#include <string>
#include <string_view>

namespace support {

// "a\tb\n\x00": \n \t \r \\ \" by name, other bytes outside 0x20..0x7e as \xHH.
std::string quoted(std::string_view bytes);

}  // namespace support
