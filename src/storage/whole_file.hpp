// Writes a file whole: the new content goes to a temporary file beside the
// target, made afresh (never through a link), which is flushed, closed,
// renamed over the target and the folder flushed, so the name holds at
// every moment either all of the old file or all of the new one. The
// temporary file is removed on every way out that does not reach the
// rename, and by a signal that ends the program (temporary_names.hpp).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace storage {

class whole_file {
  public:
    whole_file() = default;
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;
    ~whole_file();

    // Writes under temp, one of the program's own transient names, readable
    // by the owner only until commit. A file or link left at temp by a crash
    // is removed first; a directory there is an error. Messages name temp.
    [[nodiscard]] status begin(const char* target, const char* temp);
    // Writes under a name of its own beside target ("target.XXXXXX").
    // Messages name target.
    [[nodiscard]] status begin_beside(const std::string& target);

    file& out() { return out_; }
    // Sets bytes aside on the disk for what is about to be written, at once
    // rather than a few blocks at each write. Only a hint: where the file
    // system cannot, or has no room (the writes then say so), nothing
    // changes. The file's size stays what is written.
    void reserve(off_t bytes);
    // Adds bytes to the new file. What is written is handed to the disk a
    // MiB at a time, so that it writes while a long copy goes on and the
    // flush in commit has less to wait for.
    [[nodiscard]] status write(const void* bytes, std::size_t n);
    [[nodiscard]] status write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Gives the new file the identity of the one it replaces (its owner
    // where this process may set it, its group, its read and write bits:
    // never a set-id, sticky or execute bit) or,
    // when there was none, new_file_mode.hpp's; then flushes and closes it,
    // renames it over the target and flushes the folder. If the identity
    // cannot be given, nothing is replaced. renamed() tells whether the
    // rename happened, also when the folder flush then failed.
    [[nodiscard]] status commit(const std::optional<file_identity>& replaced);
    // The same for a file that gets bits (its read and write bits only),
    // its owner and group set by the caller through out() or left as made.
    [[nodiscard]] status commit_with_bits(mode_t bits);
    bool renamed() const { return renamed_; }

  private:
    int create(std::string temp, std::string shown);
    [[nodiscard]] status finish();

    file out_;
    std::string target_;
    std::string temp_;              // set once this object made the file
    bool named_by_target_ = false;  // messages name the target, not temp_
    bool renamed_ = false;
    off_t written_ = 0;
    off_t handed_to_disk_ = 0;
};

// Replaces target with bytes through the transient name temp, as above.
[[nodiscard]] status write_whole_file(const char* target, const char* temp, std::string_view bytes,
                                      const std::optional<file_identity>& replaced);

}  // namespace storage
