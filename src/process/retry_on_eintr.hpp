// A system call interrupted by a signal before it did anything is simply
// made again; every other result goes back to the caller.
#pragma once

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

}  // namespace process
