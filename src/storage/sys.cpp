#include "storage/sys.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace storage {
namespace {

int real_open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// fsync, not fdatasync: a grown file needs its new length on disk too.
int real_fsync(int fd) {
    return ::fsync(fd);
}

constexpr sys_table real_table = {
    real_open, ::read,   ::pread,  ::write,  real_fsync, ::ftruncate, ::fstat,
    ::fchmod,  ::fchown, ::rename, ::unlink, ::close,    ::flock,
};

// Filled in at compile time, so nothing can call through it before it is set.
constinit sys_table current_table = real_table;

}  // namespace

sys_table& sys() {
    return current_table;
}
const sys_table& real_sys() {
    return real_table;
}

}  // namespace storage
