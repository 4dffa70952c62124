// Reading the new password: twice without echo when standard input is a
// terminal, else one line of standard input (for scripts).
#pragma once

#include <cstddef>
#include <string>

namespace passwd {

inline constexpr std::size_t max_line = 256;

// A password as read; wiped when it goes.
struct secret {
    char text[max_line] = {};
    std::size_t length = 0;
    secret() = default;
    secret(const secret&) = delete;
    secret& operator=(const secret&) = delete;
    ~secret();
};

enum class read_outcome {
    ok,
    nothing_read,     // the input ended before a password line
    differ,           // the two passwords typed differ
    too_long,         // a line longer than any password can be
    terminal_failed,  // the prompt or the terminal's mode failed; error says how
};

read_outcome read_password(secret& password, std::string& error);

}  // namespace passwd
