// Byte strings as the transcript files (tests/e2e/*.test) and the program's
// texts (tests/e2e/common.defs) write them. A byte string is a row of tokens:
//   "text"     C-style escapes: \n \t \r \0 \\ \" \xHH (two hex digits)
//   416e6e     lower-case hex, two digits a byte, any even number of digits
//   00*13      a hex group repeated: here 13 zero bytes
//   MENU       a name given by an earlier `define` (upper case, digits, _)
//   # ...      the rest of the line is a comment
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace support {

using definitions = std::map<std::string, std::string, std::less<>>;

// The bytes of every token in text; a failure names a malformed token.
std::string parse_bytes(std::string_view text, const definitions& names);

// A line "define NAME BYTES" adds BYTES to NAME (a second define of a name
// goes on with the first) and says true; any other line says false.
bool add_definition(std::string_view line, definitions& names);

// Every define of a file that holds defines, comments and blank lines only.
definitions read_definitions(const std::string& path);

}  // namespace support
