// Words written for a POSIX shell, in the commands the programs advise:
// each word reaches the program as one argument, byte for byte, and
// nothing in it is taken as shell syntax. The one quoting of all of them.
#pragma once

#include <string>
#include <string_view>

namespace front {

// Whether text is one word of a shell as it is: only letters, digits and
// _ . / - + , : @ % =.
bool is_plain_word(std::string_view text);

// text as one word: as it is when it is plain, else in single quotes ('\''
// for a quote).
std::string shell_word(std::string_view text);

// Any bytes as one word that a screen shows as it is typed: shell_word of
// them when they are valid UTF-8 without control characters; else, within
// double quotes, a printf of them with every other byte in octal, so that
// no control byte reaches the screen. Bytes without a line end, as printf's
// output loses a last one.
std::string shell_bytes(std::string_view bytes);

}  // namespace front
