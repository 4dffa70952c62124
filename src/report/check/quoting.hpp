// How check shows what it quotes. Bytes from a file are shown as a C string
// would be written: a person sees "7\r\n" where the file holds 7, CR, LF,
// and no byte can act on the terminal. Names of files and customers in the
// commands it advises are written as a shell takes them.
#pragma once

#include <string>
#include <string_view>

#include "front/shell_quoting.hpp"

namespace report {

// bytes in double quotes: printable ASCII and valid UTF-8 as they are, but
// for C1 controls; \n \r \t \\ \" as such; every other byte as \xHH.
std::string quoted_bytes(std::string_view bytes);

// Words for a shell are quoted as the other programs quote them.
using front::is_plain_word;
using front::shell_word;

}  // namespace report
