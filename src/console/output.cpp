#include "console/output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "process/retry_on_eintr.hpp"
#include "process/start_program.hpp"

namespace console {
namespace {

// Writes all of it, waiting where the descriptor was left non-blocking; 0,
// or the errno of the failure.
int write_all(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = process::retry_on_eintr([&] { return ::write(fd, p, left); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd w = {fd, POLLOUT, 0};
            if (process::retry_on_eintr([&] { return ::poll(&w, 1, -1); }) < 0) return errno;
            continue;
        }
        if (n < 0) return errno;
        if (n == 0) return EIO;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void output::write(std::string_view text) {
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
    if (int err = write_all(fd_, buf_, used); err != 0) fail(err);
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
    if (o.error() == EPIPE) return true;
    const std::string text =
        std::string("tessarin: standard output: ") + std::strerror(o.error()) + "\n";
    (void)write_all(STDERR_FILENO, text.data(), text.size());
    return true;
}

}  // namespace console
