// A move-only owner of one file descriptor. Every operation that can fail
// returns a status or result the caller must look at; the destructor closes only as a
// backstop, for paths that already failed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "storage/result.hpp"
#include "storage/status.hpp"

namespace storage {

// Positions and sizes in a file are 64-bit: a bill file may pass 2 GiB.
static_assert(sizeof(off_t) == 8);

// Who a file belongs to and who may use it: what a replacement keeps.
struct file_identity {
    mode_t mode = 0;  // permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

// Which file a descriptor reads: two opens of one file give the same, a
// file that replaced it under its name another, for as long as the first
// is held open.
struct file_id {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const file_id&) const = default;
};

class file {
  public:
    file() = default;
    // path names the file in messages.
    file(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    file(file&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
    file& operator=(file&& other) noexcept;
    file(const file&) = delete;
    file& operator=(const file&) = delete;
    ~file();

    // Opens path (EINTR retried).
    static result<file> open(const char* path, int flags, mode_t mode);

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const char* path() const { return path_.c_str(); }

    // Reads up to n bytes and gives the number read, 0 at end of file.
    result<std::size_t> read_some(void* buf, std::size_t n);
    // Reads until buf is full or the file ends; fewer than n bytes read
    // means end of file.
    result<std::size_t> read_full(void* buf, std::size_t n);
    // Reads up to n bytes at offset without moving the file position; fewer
    // than n bytes read means end of file.
    result<std::size_t> read_full_at(void* buf, std::size_t n, off_t offset);
    // Writes all n bytes, retrying short writes and EINTR.
    [[nodiscard]] status write_all(const void* buf, std::size_t n);
    [[nodiscard]] status sync();
    [[nodiscard]] status truncate(off_t length);
    result<off_t> size();
    result<file_identity> identity();
    result<file_id> id();
    [[nodiscard]] status set_mode(mode_t mode);
    // -1 for either leaves it as it is.
    [[nodiscard]] status set_owner(uid_t owner, gid_t group);
    // Closes and reports the result; never retried, as the descriptor is
    // gone after the first call whatever it returned.
    [[nodiscard]] status close();

  private:
    int fd_ = -1;
    std::string path_;
};

// Flushes a directory (the current one unless named), so that a rename or
// a new file in it survives a crash.
[[nodiscard]] status sync_directory(const char* folder = ".");

// The folder that holds path's file: "." for a bare name.
std::string folder_of(std::string_view path);

// Whether anything is at the name, a link to nowhere too; a name that
// cannot be looked at counts, so that opening it says why.
bool something_at(const char* path);

// Removes path; a file that is already gone is not an error.
[[nodiscard]] status remove_if_exists(const char* path);

}  // namespace storage
