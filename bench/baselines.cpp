/*
 * Does file work with bare system calls: a whole-file read, a copy that replaces its target by
 * rename, and a synced append. Each opens its files through an owning wrapper, loops until the
 * bytes are through, and closes explicitly so that a close error is reported; the destructor
 * covers the paths a failure cuts short. The caller lends the copy buffer, which must hold
 * baseline_buffer_bytes.
 */
#include "baselines.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/failure.hpp"

namespace bench {
namespace {

class unique_fd {
  public:
    // Only the pointer is kept, for error messages, so the path must outlive the object.
    unique_fd(const char* path, int flags, mode_t mode = 0) : path_(path) {
        do {
            fd_ = ::open(path, flags | O_CLOEXEC, mode);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) fail("open");
    }
    ~unique_fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;

    int get() const { return fd_; }
    [[noreturn]] void fail(const char* op) const {
        support::fail(std::string(op) + " " + path_ + ": " + std::strerror(errno));
    }
    void close() {
        int fd = fd_;
        // Cleared before the close, so that the destructor, run when fail throws, does not close
        // the same number again.
        fd_ = -1;
        if (::close(fd) < 0 && errno != EINTR) fail("close");
    }

  private:
    int fd_ = -1;
    const char* path_;
};

std::size_t read_some(const unique_fd& f, unsigned char* buf, std::size_t n) {
    ssize_t r;
    do {
        r = ::read(f.get(), buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0) f.fail("read");
    return static_cast<std::size_t>(r);
}

void write_all(const unique_fd& f, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(f.get(), p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) f.fail("write");
        // A write of 0 sets no errno, and retrying it could loop forever.
        if (w == 0) {
            errno = ENOSPC;
            f.fail("write");
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void sync(const unique_fd& f) {
    int r;
    do {
        r = ::fsync(f.get());
    } while (r < 0 && errno == EINTR);
    if (r < 0) f.fail("fsync");
}

}  // namespace

buffer baseline_buffer() {
    buffer b(static_cast<unsigned char*>(std::aligned_alloc(4096, baseline_buffer_bytes)));
    if (!b) support::fail("out of memory");
    return b;
}

std::size_t raw_read(const char* path, unsigned char* buf) {
    unique_fd in(path, O_RDONLY);
    std::size_t total = 0;
    while (std::size_t got = read_some(in, buf, baseline_buffer_bytes)) total += got;
    in.close();
    return total;
}

void safe_copy(const char* from, const char* to, unsigned char* buf, std::string_view added) {
    const std::string temp = std::string(to) + ".new";
    // O_EXCL below refuses an existing name, so a leftover has to go first.
    if (::unlink(temp.c_str()) < 0 && errno != ENOENT) support::fail_errno("unlink " + temp);
    unique_fd in(from, O_RDONLY);
    unique_fd out(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    while (std::size_t got = read_some(in, buf, baseline_buffer_bytes)) write_all(out, buf, got);
    write_all(out, reinterpret_cast<const unsigned char*>(added.data()), added.size());
    // Must come before the rename, or a crash could leave the name on incomplete data.
    sync(out);
    out.close();
    in.close();
    if (::rename(temp.c_str(), to) < 0) support::fail_errno("rename " + temp);
    // The rename is sure to last only once its folder is synced. That is the current folder, so to
    // must be a name in it.
    unique_fd folder(".", O_RDONLY | O_DIRECTORY);
    sync(folder);
    folder.close();
}

void plain_append(const char* path, const void* record, std::size_t n) {
    unique_fd out(path, O_WRONLY | O_APPEND);
    write_all(out, static_cast<const unsigned char*>(record), n);
    sync(out);
    out.close();
}

}  // namespace bench
