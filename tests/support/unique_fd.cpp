/*
 * Makes pipes and moves whole contents through a descriptor, hiding partial transfers and
 * interrupted calls from the caller.
 */
#include "unique_fd.hpp"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "failure.hpp"

namespace support {

pipe_ends make_pipe() {
    int p[2];
    // The flag is set as the pipe is made, leaving no moment in which another thread's fork and
    // exec could inherit it.
    if (::pipe2(p, O_CLOEXEC) < 0) fail_errno("pipe2");
    return {unique_fd(p[0]), unique_fd(p[1])};
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t w = ::write(fd, data.data(), data.size());
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail_errno("write");
        // Without this the loop could spin forever, since data would not shrink.
        if (w == 0) fail("write wrote nothing");
        data.remove_prefix(static_cast<std::size_t>(w));
    }
}

std::string read_all(int fd) {
    std::string out;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_errno("read");
        // On a pipe this comes only once every write end is closed.
        if (n == 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace support
