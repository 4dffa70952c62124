// A system call interrupted by a signal before it did anything is simply
// made again; every other result goes back to the caller. A descriptor
// another program left non-blocking is waited for the same way.
#pragma once

#include <poll.h>

#include <cerrno>
#include <utility>

namespace process {

template <class Call>
auto retry_on_eintr(Call&& call) {
    for (;;) {
        auto r = call();
        if (!(r < 0 && errno == EINTR)) return r;
    }
}

// Whether errno says the call would have had to wait.
inline bool would_block() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Waits until fd is ready for events (POLLIN, POLLOUT): a slow reader or
// writer at the other end has not gone. False with errno set when poll
// fails.
inline bool wait_until_ready(int fd, short events) {
    struct pollfd p = {fd, events, 0};
    return retry_on_eintr([&] { return ::poll(&p, 1, -1); }) >= 0;
}

}  // namespace process
