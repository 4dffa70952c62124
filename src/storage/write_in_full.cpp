/*
 * Calls the given write function until the buffer is used up, and folds its outcomes into one int,
 * 0 or an errno.
 */
#include "storage/write_in_full.hpp"

#include <cerrno>

#include "process/retry_on_eintr.hpp"
#include "storage/sys.hpp"

namespace storage {

int write_in_full(int fd, const void* buf, std::size_t n, write_call write) {
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        const ssize_t w = process::retry_on_eintr([&] { return write(fd, p, n); });
        // A shared standard output another program left non-blocking.
        if (w < 0 && process::would_block()) {
            // An errno of 0 becomes EIO, as returning 0 would report success.
            if (!process::wait_until_ready(fd, POLLOUT)) return errno != 0 ? errno : EIO;
            continue;
        }
        if (w < 0) return errno != 0 ? errno : EIO;
        if (w == 0) return ENOSPC;
        // If 4 of 10 bytes were taken, the next call gets p + 4 and 6.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

int write_to_screen(int fd, std::string_view text) {
    return write_in_full(fd, text.data(), text.size(), real_sys().write);
}

}  // namespace storage
