/*
 * Hands both ends of a new pipe to owning fd objects, and loops over partial writes.
 */
#include "fd.hpp"

#include <fcntl.h>

#include <cerrno>

namespace e2e {

bool make_pipe(pipe_ends& ends) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) < 0) return false;
    ends.read = fd(p[0]);
    ends.write = fd(p[1]);
    return true;
}

bool write_all(int n, std::string_view data) {
    while (!data.empty()) {
        ssize_t w = ::write(n, data.data(), data.size());
        if (w < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as an error too, so the loop cannot spin.
        if (w <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace e2e
