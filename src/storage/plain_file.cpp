#include "storage/plain_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/sys.hpp"

namespace storage {
namespace {

constexpr const char* not_plain = "is not a plain file";

// How open() says that the name is not a regular file: ELOOP for a link
// (O_NOFOLLOW), EISDIR for a directory opened to write, ENXIO for a FIFO
// without a reader or a socket (O_NONBLOCK).
bool names_something_else(int err) { return err == ELOOP || err == EISDIR || err == ENXIO; }

}  // namespace

status open_plain_file(const char* path, int flags, mode_t mode, file& out) {
    file f;
    status s = file::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode, f);
    if (!s.ok()) return names_something_else(s.err) ? status::refusal(not_plain, path) : s;
    struct stat st {};
    if (sys().fstat(f.fd(), &st) < 0) return status::failure("stat", path, errno);
    if (!S_ISREG(st.st_mode)) return status::refusal(not_plain, path);
    out = std::move(f);
    return status::success();
}

bool is_not_plain_file(const status& s) { return !s.ok() && s.op == not_plain; }

}  // namespace storage
