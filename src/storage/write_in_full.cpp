#include "storage/write_in_full.hpp"

#include <poll.h>

#include <cerrno>

#include "process/retry_on_eintr.hpp"
#include "storage/sys.hpp"

namespace storage {
namespace {

// A descriptor that another program left non-blocking (a shared standard
// output) is waited for: a reader that is slow has not gone.
bool wait_for_room(int fd) {
    struct pollfd p = {fd, POLLOUT, 0};
    return process::retry_on_eintr([&] { return ::poll(&p, 1, -1); }) >= 0;
}

}  // namespace

int write_in_full(int fd, const void* buf, std::size_t n, write_call write) {
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        const ssize_t w = process::retry_on_eintr([&] { return write(fd, p, n); });
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for_room(fd)) return errno != 0 ? errno : EIO;
            continue;
        }
        if (w < 0) return errno != 0 ? errno : EIO;
        if (w == 0) return ENOSPC;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

int write_to_screen(int fd, std::string_view text) {
    return write_in_full(fd, text.data(), text.size(), real_sys().write);
}

}  // namespace storage
