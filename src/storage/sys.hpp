// The one seam between the programs and the kernel's file system: every
// file system call that can fail goes through this table, so that tests
// can make any one of them fail. Production code never changes it.
//
// Left outside, each for its reason:
// - umask: it cannot fail (new_file_mode reads it, setting it back at once);
// - isatty and the terminal's modes: the terminal has a seam of its own
//   (console/terminal_calls.hpp);
// - fcntl and open in start_program: it asks which standard descriptor is
//   missing and puts /dev/null there, and a failing probe only leaves a
//   descriptor as it was; it touches no file of the register;
// - chdir and fchdir into the register's folder: a failure there ends the
//   run before any file of the register is opened, and the tests of the
//   folder walk and of -C plant its causes;
// - sync_file_range and fallocate in whole_file: hints to start writing
//   back early and to set a new file's blocks aside at once, whose results
//   nothing depends on;
// - unlink in the handler that removes the temporary files on a signal:
//   only async-signal-safe code may run there;
// - the reads and writes of standard input and output (front/streams.cpp,
//   console/terminal.cpp): those are no files of the register, and their
//   failures are planted with closed descriptors, pipes and full devices.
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
    int (*stat)(const char* path, struct stat* st);
    int (*lstat)(const char* path, struct stat* st);
    int (*fstatat)(int dir, const char* name, struct stat* st, int flags);
    int (*openat)(int dir, const char* name, int flags, mode_t mode);
    ssize_t (*readlink)(const char* path, char* buf, size_t n);
    ssize_t (*readlinkat)(int dir, const char* name, char* buf, size_t n);
    // Returns a malloc'd path, or nullptr with errno set.
    char* (*realpath)(const char* path);
    int (*access)(const char* path, int mode);
    // The commands with an int argument or none (F_GETFD, F_GETFL, F_SETFL,
    // F_DUPFD_CLOEXEC).
    int (*fcntl)(int fd, int command, int argument);
    // The working folder's path, malloc'd, or nullptr with errno set.
    char* (*getcwd)();
};

// The table in use; the real calls unless a test replaced entries.
sys_table& sys();

// The real calls, for a test that wraps them.
const sys_table& real_sys();

}  // namespace storage
