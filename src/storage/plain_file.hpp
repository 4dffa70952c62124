// Opening the data files. A name in the folder may have been replaced by a
// link to a file elsewhere, a FIFO or a device; the program must neither
// follow, block on, nor write through any of them. So a data file is opened
// without following a link and without blocking, and then refused unless
// it is a regular file.
#pragma once

#include <sys/types.h>

#include "storage/file.hpp"
#include "storage/result.hpp"
#include "storage/status.hpp"

namespace storage {

// Opens path with flags (O_NOFOLLOW, O_NONBLOCK and O_NOCTTY added). A link,
// FIFO, device, socket or directory at path is refused with
// error_kind::not_plain_file.
result<file> open_plain_file(const char* path, int flags, mode_t mode);

inline bool is_not_plain_file(const status& s) {
    return s.is(error_kind::not_plain_file);
}

}  // namespace storage
