// Replaces a file whole: the new content goes to a sibling temporary file,
// which is flushed and then renamed over the old name, so the file is at
// every moment either all old or all new. The temporary file is removed on
// every way out that does not reach the rename.
#pragma once

#include <sys/types.h>

#include <optional>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace storage {

// Permission bits a new file gets from open(..., 0666) under the umask.
mode_t default_file_mode();

class atomic_replacement {
  public:
    atomic_replacement() = default;
    atomic_replacement(const atomic_replacement&) = delete;
    atomic_replacement& operator=(const atomic_replacement&) = delete;
    ~atomic_replacement();

    // Creates temp_path afresh, readable by the owner only. A file or link
    // left at that name by a crash is removed first; a link is never
    // followed.
    [[nodiscard]] status begin(const char* target_path, const char* temp_path);

    file& out() { return out_; }

    // Gives the new file the identity of the file it replaces (its group,
    // its permission bits, and its owner where this process may set it) or,
    // when there was none, the bits a new file gets; then flushes and
    // closes it, renames it over the target and flushes the directory. If
    // the identity cannot be kept, nothing is replaced. renamed() tells
    // whether the rename happened, also when the directory flush then failed.
    [[nodiscard]] status commit(const std::optional<file_identity>& replaced);
    bool renamed() const { return renamed_; }

  private:
    file out_;
    const char* target_ = nullptr;
    const char* temp_ = nullptr;
    bool renamed_ = false;
};

}  // namespace storage
