// Makes one kind of file system call fail, through the storage seam, for as
// long as the object lives.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/sys.hpp"

namespace test {

enum class op {
    open,
    read,
    pread,
    write,
    fsync,
    ftruncate,
    fstat,
    fchmod,
    fchown,
    rename,
    unlink,
    close,
    flock,
    stat,
    lstat,
    fstatat,
    openat,
    readlink,
    readlinkat,
    realpath,
    access,
    fcntl,
    getcwd
};

// The value of o is the index, so the names must stand in the order of the enumerators: op::fsync
// is 4 and names[4] is "fsync". A new enumerator needs its name at the same place, or the names
// after it shift by one.
inline const char* op_name(op o) {
    constexpr const char* names[] = {
        "open",   "read",     "pread",      "write",    "fsync",  "ftruncate", "fstat", "fchmod",
        "fchown", "rename",   "unlink",     "close",    "flock",  "stat",      "lstat", "fstatat",
        "openat", "readlink", "readlinkat", "realpath", "access", "fcntl",     "getcwd"};
    return names[static_cast<int>(o)];
}

class failing_sys {
  public:
    // The nth call (from 1) of that kind fails with err, and every later one.
    failing_sys(op which, int nth = 1, int err = EIO) {
        which_ = which;
        nth_ = nth;
        err_ = err;
        // The count is static and outlives the object, so without this a second test in the same
        // process would start from the calls of the one before.
        calls_ = 0;
        storage::sys_table& t = storage::sys();
        // There is no default, so that a compiler that warns about unhandled enumerators can point
        // out an op without a case here.
        switch (which) {
            case op::open:
                t.open = [](const char* p, int f, mode_t m) {
                    return hit() ? -1 : storage::real_sys().open(p, f, m);
                };
                break;
            case op::read:
                t.read = [](int fd, void* b, size_t n) -> ssize_t {
                    return hit() ? -1 : storage::real_sys().read(fd, b, n);
                };
                break;
            case op::pread:
                t.pread = [](int fd, void* b, size_t n, off_t o) -> ssize_t {
                    return hit() ? -1 : storage::real_sys().pread(fd, b, n, o);
                };
                break;
            case op::write:
                t.write = [](int fd, const void* b, size_t n) -> ssize_t {
                    return hit() ? -1 : storage::real_sys().write(fd, b, n);
                };
                break;
            case op::fsync:
                t.fsync = [](int fd) { return hit() ? -1 : storage::real_sys().fsync(fd); };
                break;
            case op::ftruncate:
                t.ftruncate = [](int fd, off_t l) {
                    return hit() ? -1 : storage::real_sys().ftruncate(fd, l);
                };
                break;
            case op::fstat:
                // The word struct is needed, since the function stat hides the type of the same
                // name.
                t.fstat = [](int fd, struct stat* s) {
                    return hit() ? -1 : storage::real_sys().fstat(fd, s);
                };
                break;
            case op::fchmod:
                t.fchmod = [](int fd, mode_t m) {
                    return hit() ? -1 : storage::real_sys().fchmod(fd, m);
                };
                break;
            case op::fchown:
                t.fchown = [](int fd, uid_t u, gid_t g) {
                    return hit() ? -1 : storage::real_sys().fchown(fd, u, g);
                };
                break;
            case op::flock:
                t.flock = [](int fd, int o) {
                    return hit() ? -1 : storage::real_sys().flock(fd, o);
                };
                break;
            case op::rename:
                t.rename = [](const char* a, const char* b) {
                    return hit() ? -1 : storage::real_sys().rename(a, b);
                };
                break;
            case op::unlink:
                t.unlink = [](const char* p) { return hit() ? -1 : storage::real_sys().unlink(p); };
                break;
            case op::stat:
                t.stat = [](const char* p, struct stat* s) {
                    return hit() ? -1 : storage::real_sys().stat(p, s);
                };
                break;
            case op::lstat:
                t.lstat = [](const char* p, struct stat* s) {
                    return hit() ? -1 : storage::real_sys().lstat(p, s);
                };
                break;
            case op::fstatat:
                t.fstatat = [](int d, const char* p, struct stat* s, int f) {
                    return hit() ? -1 : storage::real_sys().fstatat(d, p, s, f);
                };
                break;
            case op::openat:
                t.openat = [](int d, const char* p, int f, mode_t m) {
                    return hit() ? -1 : storage::real_sys().openat(d, p, f, m);
                };
                break;
            case op::readlink:
                t.readlink = [](const char* p, char* b, size_t n) -> ssize_t {
                    return hit() ? -1 : storage::real_sys().readlink(p, b, n);
                };
                break;
            case op::readlinkat:
                t.readlinkat = [](int d, const char* p, char* b, size_t n) -> ssize_t {
                    return hit() ? -1 : storage::real_sys().readlinkat(d, p, b, n);
                };
                break;
            case op::realpath:
                // This call and getcwd report failure by a null pointer instead of -1; errno is
                // set by hit() in the same way.
                t.realpath = [](const char* p) -> char* {
                    return hit() ? nullptr : storage::real_sys().realpath(p);
                };
                break;
            case op::access:
                t.access = [](const char* p, int m) {
                    return hit() ? -1 : storage::real_sys().access(p, m);
                };
                break;
            case op::fcntl:
                t.fcntl = [](int fd, int c, int a) {
                    return hit() ? -1 : storage::real_sys().fcntl(fd, c, a);
                };
                break;
            case op::getcwd:
                t.getcwd = []() -> char* { return hit() ? nullptr : storage::real_sys().getcwd(); };
                break;
            case op::close:
                t.close = [](int fd) {
                    // The descriptor is released even when close reports failure.
                    int r = storage::real_sys().close(fd);
                    // hit() runs after the real close, so on a failing call err_ replaces any
                    // errno that close left. A call that is let through returns r with errno as
                    // the real close left it.
                    return hit() ? -1 : r;
                };
                break;
        }
    }
    // Puts back the whole table, not just the changed entry, so any other replacement made in it
    // meanwhile goes too.
    ~failing_sys() { storage::sys() = storage::real_sys(); }
    // A copy's destructor would restore the real table while the first object still lives.
    failing_sys(const failing_sys&) = delete;
    failing_sys& operator=(const failing_sys&) = delete;

    // Counts failed calls as well as those let through. Being static, it can still be read after
    // the object is gone, until the next one is made.
    static int calls() { return calls_; }

  private:
    static bool hit() {
        // Counts before comparing, so the first call is number 1. With nth_ 3, calls 1 and 2
        // return false and call 3 and later ones fail; with nth_ 1 the first already fails.
        if (++calls_ < nth_) return false;
        // Set on the failing path alone, so a call that goes through keeps the errno of the real
        // one.
        errno = err_;
        return true;
    }

    // Inline, so the header can define these members and still be included in several test files
    // that share one copy. They are plain variables without a lock: counted calls must not run in
    // two threads at once.
    static inline op which_;
    static inline int nth_;
    static inline int err_;
    static inline int calls_;
};

}  // namespace test
