// How check shows what it quotes. Bytes from a file are shown as a C string
// would be written: a person sees "7\r\n" where the file holds 7, CR, LF,
// and no byte can act on the terminal. Names of files and customers in the
// commands it advises are written as a shell takes them.
#pragma once

#include <string>
#include <string_view>

namespace report {

// bytes in double quotes: printable ASCII and valid UTF-8 as they are, but
// for C1 controls; \n \r \t \\ \" as such; every other byte as \xHH.
std::string quoted_bytes(std::string_view bytes);

// text as one word of a POSIX shell: as it is when it holds only letters,
// digits and _ . / - + , : @ % =, else in single quotes ('\'' for a quote).
std::string shell_word(std::string_view text);

// Whether shell_word would give text as it is.
bool is_plain_word(std::string_view text);

}  // namespace report
