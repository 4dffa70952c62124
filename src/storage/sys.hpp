// The one seam between the storage code and the kernel: every file system
// call that can fail goes through this table, so that tests can make any
// one of them fail. Production code never changes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace storage {

struct sys_table {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, size_t n);
    ssize_t (*pread)(int fd, void* buf, size_t n, off_t offset);
    ssize_t (*write)(int fd, const void* buf, size_t n);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat* st);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*close)(int fd);
    int (*flock)(int fd, int operation);
};

// The table in use; the real calls unless a test replaced entries.
sys_table& sys();

// The real calls, for a test that wraps them.
const sys_table& real_sys();

}  // namespace storage
