/*
 * Reads and writes descriptors that may be non-blocking, and turns a failed write to standard
 * output into one message. tell passes its text to write_output and the errno that comes back to
 * say_lost_output. A standard output closed at the start counts as EBADF in both tell and
 * standard_output, before the descriptor is used.
 */
#include "front/streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "front/messages.hpp"
#include "process/retry_on_eintr.hpp"
#include "process/start_program.hpp"
#include "storage/sys.hpp"
#include "storage/write_in_full.hpp"

namespace front {

ssize_t read_input(int fd, void* buf, std::size_t n) {
    for (;;) {
        const ssize_t r = process::retry_on_eintr([&] { return ::read(fd, buf, n); });
        // Data and the end of the input (0) both return at once; only a read that would block goes
        // round again.
        if (r >= 0 || !process::would_block()) return r;
        if (!process::wait_until_ready(fd, POLLIN)) return -1;
    }
}

int write_output(int fd, std::string_view text) {
    return storage::write_to_screen(fd, text);
}

std::string lost_output_text(int err) {
    return std::string(standard_output_name) + ": " + std::strerror(err);
}

void say_lost_output(int err) {
    if (err != EPIPE) complain(lost_output_text(err));
}

bool tell(std::string_view text) {
    // Closed at the start: what stands in for it is no reader.
    const int err =
        process::closed_at_start(STDOUT_FILENO) ? EBADF : write_output(STDOUT_FILENO, text);
    if (err == 0) return true;
    say_lost_output(err);
    return false;
}

storage::result<storage::file> standard_output() {
    if (process::closed_at_start(STDOUT_FILENO)) {
        return {storage::status::failure("write", standard_output_name, EBADF)};
    }
    // The copy is closed on exec, so a program started later does not inherit it.
    const int fd = storage::sys().fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {storage::status::failure("write", standard_output_name, errno)};
    return {.value = storage::file(fd, standard_output_name)};
}

}  // namespace front
