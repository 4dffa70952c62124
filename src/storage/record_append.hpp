// Appends one record image to a record file so that it is either whole and
// on disk, or not there at all.
#pragma once

#include <cstddef>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace storage {

// Opens path for appending (creating it if missing) and closes it again,
// so that a file that cannot be written is found out before anything is
// asked or issued. The append itself opens the file afresh: by then
// another session may have replaced it.
[[nodiscard]] status check_appendable(const char* path);

class record_appender {
  public:
    // Opens path for appending, creating it if missing; anything but a
    // plain file is refused.
    [[nodiscard]] status open(const char* path, std::size_t record_size);

    // Writes the record at the end of the file and flushes it to disk, then
    // closes the file. A partial record left at the end by an earlier
    // interrupted write is cut off first, so the new record starts on a
    // record boundary. On failure the file is cut back to its old length.
    [[nodiscard]] status append(const unsigned char* image);

  private:
    file f_;
    std::size_t record_size_ = 0;
};

}  // namespace storage
