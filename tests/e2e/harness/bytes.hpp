// Byte strings as the transcript files write them, and back again for
// failure reports. A byte string is a row of tokens:
//   "text"     C-style escapes: \n \t \r \0 \\ \" \xHH (two hex digits)
//   416e6e     lower-case hex, two digits a byte, any even number of digits
//   00*13      a hex group repeated: here 13 zero bytes
//   MENU       a name given by an earlier `define` (upper case, digits, _)
//   # ...      the rest of the line is a comment
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace e2e {

using definitions = std::map<std::string, std::string, std::less<>>;

// Appends the bytes of every token in text to out. On a malformed token,
// returns false with a reason in error.
bool parse_bytes(std::string_view text, const definitions& names, std::string& out,
                 std::string& error);

// The bytes as one quoted string with C-style escapes, so that blanks at
// line ends and control characters are visible.
std::string quoted(std::string_view bytes);

}  // namespace e2e
