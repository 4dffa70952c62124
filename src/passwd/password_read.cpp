#include "passwd/password_read.hpp"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/terminal_state.hpp"
#include "front/streams.hpp"
#include "storage/sys.hpp"

namespace passwd {

secret::~secret() {
    explicit_bzero(text, sizeof text);
}

namespace {

bool write_prompt(int fd, std::string_view text) {
    return front::write_output(fd, text) == 0;
}

enum class line_outcome { ok, ended, too_long };

// One line without its line end, read byte by byte so that nothing after it
// is taken. A last line without a line end still counts; a line too long
// for the buffer is read to its end and refused. Input that has not come
// yet is waited for, also from a descriptor left non-blocking.
line_outcome read_line(int fd, secret& line) {
    line.length = 0;
    bool any = false;
    bool fits = true;
    for (;;) {
        char c;
        if (front::read_input(fd, &c, 1) != 1) break;
        any = true;
        if (c == '\n') break;
        if (line.length + 1 < max_line) {
            line.text[line.length++] = c;
        } else {
            fits = false;
        }
    }
    line.text[line.length] = '\0';
    if (!any) return line_outcome::ended;
    return fits ? line_outcome::ok : line_outcome::too_long;
}

read_outcome outcome_of(line_outcome got) {
    switch (got) {
        case line_outcome::ok:
            return read_outcome::ok;
        case line_outcome::ended:
            return read_outcome::nothing_read;
        case line_outcome::too_long:
            return read_outcome::too_long;
    }
    return read_outcome::nothing_read;
}

// The prompts go to the terminal itself when standard input was opened for
// writing too, as a shell's terminal is; else to standard error. Standard
// output is the settings.
int prompt_fd() {
    int flags = storage::sys().fcntl(STDIN_FILENO, F_GETFL, 0);
    return flags >= 0 && (flags & O_ACCMODE) == O_RDWR ? STDIN_FILENO : STDERR_FILENO;
}

read_outcome terminal_failure(std::string& error, const char* what) {
    error = what;
    return read_outcome::terminal_failed;
}

read_outcome ask(const char* prompt, secret& line, std::string& error) {
    int out = prompt_fd();
    line_outcome got;
    {
        console::terminal_state quiet(STDIN_FILENO, console::terminal_mode::no_echo);
        if (!quiet.active())
            return terminal_failure(error, "echo could not be turned off on the terminal");
        // Only once echo is off: a key typed the moment the prompt shows is not echoed.
        if (!write_prompt(out, prompt))
            return terminal_failure(error, "the prompt could not be written");
        got = read_line(STDIN_FILENO, line);
        if (!quiet.restore())
            return terminal_failure(error, "echo could not be turned on again on the terminal");
    }
    // The line end typed was not echoed either.
    if (!write_prompt(out, "\n")) return terminal_failure(error, "the prompt could not be written");
    return outcome_of(got);
}

}  // namespace

read_outcome read_password(secret& password, std::string& error) {
    if (!isatty(STDIN_FILENO)) return outcome_of(read_line(STDIN_FILENO, password));
    if (read_outcome first = ask("Password: ", password, error); first != read_outcome::ok)
        return first;
    secret again;
    if (read_outcome second = ask("Password again: ", again, error); second != read_outcome::ok)
        return second;
    bool same = again.length == password.length &&
                std::memcmp(again.text, password.text, again.length) == 0;
    return same ? read_outcome::ok : read_outcome::differ;
}

}  // namespace passwd
