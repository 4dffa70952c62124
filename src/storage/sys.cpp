#include "storage/sys.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace storage {
namespace {

int real_open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// fsync, not fdatasync: fdatasync writes a changed size too, but not the
// times and the mode bits a replaced file was given (fchmod, fchown), which
// must last with its content.
int real_fsync(int fd) {
    return ::fsync(fd);
}

int real_openat(int dir, const char* name, int flags, mode_t mode) {
    return ::openat(dir, name, flags, mode);
}

char* real_realpath(const char* path) {
    return ::realpath(path, nullptr);
}

int real_fcntl(int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
}

char* real_getcwd() {
    return ::getcwd(nullptr, 0);
}

constexpr sys_table real_table = {
    .open = real_open,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .fsync = real_fsync,
    .ftruncate = ::ftruncate,
    .fstat = ::fstat,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .rename = ::rename,
    .unlink = ::unlink,
    .close = ::close,
    .flock = ::flock,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstatat = ::fstatat,
    .openat = real_openat,
    .readlink = ::readlink,
    .readlinkat = ::readlinkat,
    .realpath = real_realpath,
    .access = ::access,
    .fcntl = real_fcntl,
    .getcwd = real_getcwd,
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
