#include "storage/record_append.hpp"

#include <fcntl.h>

#include <utility>

#include "storage/plain_file.hpp"

namespace storage {
namespace {

constexpr int append_flags = O_WRONLY | O_CREAT | O_APPEND;

}  // namespace

status check_appendable(const char* path) {
    result<file> opened = open_plain_file(path, append_flags, 0666);
    if (!opened.ok()) return opened.error;
    return opened.value.close();
}

status record_appender::open(const char* path, std::size_t record_size) {
    record_size_ = record_size;
    result<file> opened = open_plain_file(path, append_flags, 0666);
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
