#include "storage/atomic_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "storage/sys.hpp"

namespace storage {

mode_t default_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

atomic_replacement::~atomic_replacement() {
    if (temp_ != nullptr && !renamed_) {
        (void)out_.close();
        (void)remove_if_exists(temp_);
    }
}

status atomic_replacement::begin(const char* target_path, const char* temp_path) {
    target_ = target_path;
    if (status s = remove_if_exists(temp_path); !s.ok()) return s;
    result<file> opened = file::open(temp_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!opened.ok()) return opened.error;
    out_ = std::move(opened.value);
    // Only a file this call created may be removed by it.
    temp_ = temp_path;
    return status::success();
}

status atomic_replacement::commit(mode_t mode) {
    if (status s = out_.set_mode(mode); !s.ok()) return s;
    if (status s = out_.sync(); !s.ok()) return s;
    if (status s = out_.close(); !s.ok()) return s;
    if (sys().rename(temp_, target_) < 0) return status::failure("rename", temp_, errno);
    renamed_ = true;
    return sync_directory();
}

}  // namespace storage
