// The one loop that writes a run of bytes whole, for files, the screen and
// standard error alike: a short write is continued where it stopped, a
// write interrupted before it wrote anything is made again, and a
// descriptor left non-blocking is waited for with poll(2) until it has room.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace storage {

using write_call = ssize_t (*)(int fd, const void* buf, std::size_t n);

// Writes the n bytes at buf to fd with write. 0 once all are written, else
// the errno of the failure; a write that takes nothing means a full disk
// (ENOSPC), so the loop never spins.
int write_in_full(int fd, const void* buf, std::size_t n, write_call write);

// The same with the real call, for the screen and standard error: no file
// of the register, so outside the seam that tests replace.
int write_to_screen(int fd, std::string_view text);

}  // namespace storage
