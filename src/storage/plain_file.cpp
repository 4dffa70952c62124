#include "storage/plain_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/sys.hpp"

namespace storage {
namespace {

// How open() says that the name is not a regular file: ELOOP for a link
// (O_NOFOLLOW), EISDIR for a directory opened to write, ENXIO for a FIFO
// without a reader or a socket (O_NONBLOCK).
bool names_something_else(int err) {
    return err == ELOOP || err == EISDIR || err == ENXIO;
}

}  // namespace

result<file> open_plain_file(const char* path, int flags, mode_t mode) {
    result<file> opened = file::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
    if (!opened.ok()) {
        if (names_something_else(opened.error.err))
            return {status::refusal(error_kind::not_plain_file, path)};
        return opened;
    }
    struct stat st {};
    if (sys().fstat(opened.value.fd(), &st) < 0) return {status::failure("stat", path, errno)};
    if (!S_ISREG(st.st_mode)) return {status::refusal(error_kind::not_plain_file, path)};
    return opened;
}

}  // namespace storage
