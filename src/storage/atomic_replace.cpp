#include "storage/atomic_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "storage/new_file_mode.hpp"
#include "storage/sys.hpp"

namespace storage {
namespace {

// Clerks may be separate users sharing a group: a replacement readable or
// writable by fewer of them than before would lock the others out. Owner
// and group go first, as changing them may clear set-id bits.
status keep_identity(file& out, const file_identity& old) {
    // Only root may give a file away; to anyone else the old owner is
    // either themselves already or out of reach.
    const uid_t owner = ::geteuid() == 0 ? old.owner : static_cast<uid_t>(-1);
    if (status s = out.set_owner(owner, old.group); !s.ok()) return s;
    return out.set_mode(old.mode);
}

}  // namespace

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

status atomic_replacement::commit(const std::optional<file_identity>& replaced) {
    status kept = replaced ? keep_identity(out_, *replaced) : out_.set_mode(new_file_mode(target_));
    if (!kept.ok()) return kept;
    if (status s = out_.sync(); !s.ok()) return s;
    if (status s = out_.close(); !s.ok()) return s;
    if (sys().rename(temp_, target_) < 0) return status::failure("rename", temp_, errno);
    renamed_ = true;
    return sync_directory();
}

}  // namespace storage
