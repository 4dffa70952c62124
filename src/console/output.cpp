#include "console/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "front/streams.hpp"
#include "process/start_program.hpp"

namespace console {

void output::write(std::string_view text) {
    if (!text.empty()) line_open_ = text.back() != '\n';
    while (!text.empty()) {
        if (used_ == sizeof buf_) flush();
        if (failed()) return;
        std::size_t n = std::min(text.size(), sizeof buf_ - used_);
        std::memcpy(buf_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void output::print(const char* format, ...) {
    // Long enough for any %d, %f of a float's range, or a 20-byte name.
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) write({text, std::min(static_cast<std::size_t>(n), sizeof text - 1)});
}

void output::flush() {
    const std::size_t used = used_;
    used_ = 0;
    if (failed() || used == 0) return;
    // The work under way goes on without the screen; the caller takes no
    // further answer.
    if (int err = front::write_output(fd_, {buf_, used}); err != 0) fail(err);
}

void output::end_open_line() {
    if (line_open_ && !failed() && ::isatty(fd_)) write("\n");
}

void output::fail(int err) {
    if (error_ == 0) error_ = err;
    used_ = 0;
}

output& out() {
    static output standard_output = [] {
        output o(STDOUT_FILENO);
        // Opened on /dev/null at the start: there is no screen.
        if (process::closed_at_start(STDOUT_FILENO)) o.fail(EBADF);
        return o;
    }();
    return standard_output;
}

bool tell_of_lost_screen() {
    const output& o = out();
    if (!o.failed()) return false;
    front::say_lost_output(o.error());
    return true;
}

}  // namespace console
