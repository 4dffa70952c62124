/*
 * Makes system calls through sys() on a descriptor the object owns, and reports a failed one as a
 * status holding a verb, the path and errno. Opening, reading, flushing, resizing and changing
 * mode or owner start again after EINTR, while closing and the stat calls are made once. A
 * descriptor comes in through open or a move and goes out through close, a move or the destructor;
 * -1 marks an object that owns none. The functions at the end work on names, and sync_directory is
 * itself built from open, sync and close.
 */
#include "storage/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "process/retry_on_eintr.hpp"
#include "storage/sys.hpp"
#include "storage/write_in_full.hpp"

namespace storage {

file& file::operator=(file&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) (void)sys().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

file::~file() {
    if (fd_ >= 0) (void)sys().close(fd_);
}

result<file> file::open(const char* path, int flags, mode_t mode) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program this process execs.
    int fd = process::retry_on_eintr([&] { return sys().open(path, flags | O_CLOEXEC, mode); });
    if (fd < 0) return {status::failure("open", path, errno)};
    return {.value = file(fd, path)};
}

result<std::size_t> file::read_some(void* buf, std::size_t n) {
    ssize_t r = process::retry_on_eintr([&] { return sys().read(fd_, buf, n); });
    if (r < 0) return {status::failure("read", path_, errno)};
    return {.value = static_cast<std::size_t>(r)};
}

result<std::size_t> file::read_full(void* buf, std::size_t n) {
    std::size_t got = 0;
    auto* p = static_cast<unsigned char*>(buf);
    while (got < n) {
        result<std::size_t> part = read_some(p + got, n - got);
        // The error replaces the count, so the caller does not learn how many bytes had already
        // arrived, though the file position has moved past them.
        if (!part.ok()) return part;
        // With n = 10 and 7 bytes left, reads may give 4, then 3, then 0, and the result is 7.
        if (part.value == 0) break;
        got += part.value;
    }
    return {.value = got};
}

result<std::size_t> file::read_full_at(void* buf, std::size_t n, off_t offset) {
    std::size_t got = 0;
    auto* p = static_cast<unsigned char*>(buf);
    while (got < n) {
        // Each call continues where the last one stopped: offset 100 with 4 bytes already read
        // goes on at 104.
        const off_t at = offset + static_cast<off_t>(got);
        ssize_t r = process::retry_on_eintr([&] { return sys().pread(fd_, p + got, n - got, at); });
        if (r < 0) return {status::failure("read", path_, errno)};
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return {.value = got};
}

status file::write_all(const void* buf, std::size_t n) {
    // The error number comes back as the return value, so errno is not consulted here.
    if (int err = storage::write_in_full(fd_, buf, n, sys().write); err != 0) {
        return status::failure("write", path_, err);
    }
    return status::success();
}

status file::sync() {
    int r = process::retry_on_eintr([&] { return sys().fsync(fd_); });
    if (r < 0) return status::failure("fsync", path_, errno);
    return status::success();
}

status file::truncate(off_t length) {
    int r = process::retry_on_eintr([&] { return sys().ftruncate(fd_, length); });
    if (r < 0) return status::failure("truncate", path_, errno);
    return status::success();
}

result<off_t> file::size() {
    struct stat st {};
    if (sys().fstat(fd_, &st) < 0) return {status::failure("stat", path_, errno)};
    return {.value = st.st_size};
}

result<file_identity> file::identity() {
    struct stat st {};
    if (sys().fstat(fd_, &st) < 0) return {status::failure("stat", path_, errno)};
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644
    // becomes 0644.
    return {.value = {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid}};
}

result<file_id> file::id() {
    struct stat st {};
    if (sys().fstat(fd_, &st) < 0) return {status::failure("stat", path_, errno)};
    return {.value = {st.st_dev, st.st_ino}};
}

status file::set_mode(mode_t mode) {
    int r = process::retry_on_eintr([&] { return sys().fchmod(fd_, mode); });
    if (r < 0) return status::failure("chmod", path_, errno);
    return status::success();
}

status file::set_owner(uid_t owner, gid_t group) {
    int r = process::retry_on_eintr([&] { return sys().fchown(fd_, owner, group); });
    if (r < 0) return status::failure("chown", path_, errno);
    return status::success();
}

status file::close() {
    // The member is emptied before the call, so the destructor cannot close a number that another
    // open may have been given since; a second close finds -1 and succeeds.
    int fd = std::exchange(fd_, -1);
    if (fd < 0) return status::success();
    // EINTR from close still means the descriptor is released.
    if (sys().close(fd) < 0 && errno != EINTR) return status::failure("close", path_, errno);
    return status::success();
}

status sync_directory(const char* folder) {
    result<file> dir = file::open(folder, O_RDONLY | O_DIRECTORY, 0);
    if (!dir.ok()) return dir.error;
    // On this early return the destructor of dir closes the folder.
    if (status s = dir.value.sync(); !s.ok()) return s;
    return dir.value.close();
}

std::string folder_of(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    // The root keeps its slash: "/a" gives "/", while "a/b" gives "a".
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

bool something_at(const char* path) {
    struct stat st {};
    return sys().lstat(path, &st) == 0 || errno != ENOENT;
}

status remove_if_exists(const char* path) {
    if (sys().unlink(path) < 0 && errno != ENOENT) return status::failure("remove", path, errno);
    return status::success();
}

}  // namespace storage
