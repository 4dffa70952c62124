#include "storage/record_append.hpp"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "storage/new_file_mode.hpp"
#include "storage/plain_file.hpp"

namespace storage {
namespace {

constexpr int append_flags = O_WRONLY | O_APPEND;

// Makes path anew, readable by its maker only until it has the mode a new
// file gets; a file that cannot be given it is removed again.
result<file> create(const char* path) {
    result<file> made = open_plain_file(path, append_flags | O_CREAT | O_EXCL, 0600);
    if (!made.ok()) return made;
    if (status s = made.value.set_mode(new_file_mode(path)); !s.ok()) {
        (void)made.value.close();
        (void)remove_if_exists(path);
        return {s};
    }
    return made;
}

// The umask may not have the last word in a shared folder, so there a file
// is made apart from opening one that exists, and only a file made here
// gets the shared mode. Elsewhere one open does both, as the umask says.
result<file> open_for_append(const char* path) {
    if (!in_shared_folder(path)) return open_plain_file(path, append_flags | O_CREAT, 0666);
    result<file> opened = open_plain_file(path, append_flags, 0);
    // Another session may make or remove the file in between: a few tries.
    for (int tries = 0; tries < 3 && !opened.ok() && opened.error.err == ENOENT; ++tries) {
        opened = create(path);
        if (opened.ok() || opened.error.err != EEXIST) return opened;
        opened = open_plain_file(path, append_flags, 0);
    }
    return opened;
}

}  // namespace

status check_appendable(const char* path) {
    result<file> opened = open_for_append(path);
    if (!opened.ok()) return opened.error;
    return opened.value.close();
}

status record_appender::open(const char* path, std::size_t record_size) {
    record_size_ = record_size;
    result<file> opened = open_for_append(path);
    if (!opened.ok()) return opened.error;
    f_ = std::move(opened.value);
    return status::success();
}

status record_appender::append(const unsigned char* image) {
    result<off_t> size = f_.size();
    if (!size.ok()) return size.error;
    const off_t length = size.value;
    const off_t whole = length - length % static_cast<off_t>(record_size_);
    if (whole != length) {
        if (status s = f_.truncate(whole); !s.ok()) return s;
    }
    status s = f_.write_all(image, record_size_);
    if (s.ok()) s = f_.sync();
    // A new file's name must reach the disk too, or the record could vanish
    // with it in a crash.
    if (s.ok() && whole == 0) s = sync_directory();
    if (!s.ok()) {
        // Take back what may have been written, so no unconfirmed record stays.
        if (f_.truncate(whole).ok()) (void)f_.sync();
        return s;
    }
    // The record is on disk once fsync succeeded; a close error cannot undo it.
    (void)f_.close();
    return status::success();
}

}  // namespace storage
