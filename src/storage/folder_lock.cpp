/*
 * Ties an flock to a folder descriptor that the object keeps open until release() or the next
 * acquire().
 */
#include "storage/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "process/retry_on_eintr.hpp"
#include "storage/sys.hpp"

namespace storage {

status folder_lock::acquire(const char* folder, kind k) {
    // A lock already held goes first, so changing from shared to exclusive leaves a gap in which
    // another session may take it.
    release();
    result<file> opened = file::open(folder, O_RDONLY | O_DIRECTORY, 0);
    if (!opened.ok()) return opened.error;
    folder_ = std::move(opened.value);
    const int operation = k == kind::exclusive ? LOCK_EX : LOCK_SH;
    int r = process::retry_on_eintr([&] { return sys().flock(folder_.fd(), operation); });
    if (r == 0) {
        held_ = true;
        return status::success();
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP) return status::success();
    return status::failure("lock", folder, errno);
}

void folder_lock::release() {
    if (held_) (void)sys().flock(folder_.fd(), LOCK_UN);
    held_ = false;
    (void)folder_.close();
}

}  // namespace storage
