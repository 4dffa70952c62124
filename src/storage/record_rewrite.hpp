// Replaces a record file whole with its whole records, some of them changed
// or left out, through the one whole-file writer: the name holds either all
// the old records or all the new ones. The one rewrite of a record file:
// the deletion of bills and every correction. The new content is written in the
// same pass that reads the old, and the caller decides at the end whether
// it replaces the file (commit) or is dropped (when the rewrite ends
// without). A partial record at the end (an append cut short, never
// confirmed) is not copied.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "storage/file.hpp"
#include "storage/record_scan.hpp"
#include "storage/status.hpp"
#include "storage/whole_file.hpp"

namespace storage {

class record_rewrite {
  public:
    // Copies blocks of block bytes (record_reader's).
    explicit record_rewrite(std::size_t block = record_reader::block_bytes) : reader_(block) {}

    // Opens path and starts its new content under temp. flags O_RDWR: a
    // file this process may not write is refused rather than replaced.
    [[nodiscard]] status begin(const char* path, const char* temp, std::size_t record_size,
                               int flags = O_RDONLY);

    // Copies every record, but hands each whose 32-bit field at offset
    // holds value to change(image) first, which may change it in place and
    // returns false to leave it out. Records no change touches are copied
    // as they are, a block at a time.
    template <class Change>
    [[nodiscard]] status copy_where(std::size_t offset, std::int32_t value, Change&& change);

    // Copies every record, and image before the first whose 32-bit field
    // at offset holds more than image's does (at the end when none does).
    [[nodiscard]] status copy_inserting(std::size_t offset, const unsigned char* image);

    // Copies every record as it is, handing each block of them to
    // look(records, count) first.
    template <class Look>
    [[nodiscard]] status copy_all(Look&& look);

    // Writes whole records after those copied.
    [[nodiscard]] status append(const unsigned char* images, std::size_t bytes) {
        return out_.write(images, bytes);
    }

    // Replaces the file with the new content. The file keeps its owner
    // (where this process may set it), group and permission bits; whether
    // this process may write it is check_writable's. When replaced() is false the
    // file is exactly as it was; when it is true but the error is set, the
    // folder flush failed.
    [[nodiscard]] status commit();
    bool replaced() const { return out_.renamed(); }

    // The old file, still open once replaced. The kernel frees a large file
    // only at its last close, which takes a while: a caller may close it
    // after letting the folder lock go, so that no other session waits.
    file take_old() { return std::move(reader_.handle()); }

  private:
    record_reader reader_;
    whole_file out_;
    std::optional<file_identity> old_;
};

// Opens path for writing and closes it again: a file this process may not
// write is not replaced either, and is found out before anything changes.
[[nodiscard]] status check_writable(const char* path);

template <class Look>
status record_rewrite::copy_all(Look&& look) {
    for (;;) {
        result<record_block> block = reader_.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) return status::success();
        look(static_cast<const unsigned char*>(block.value.records), block.value.count);
        const std::size_t bytes = block.value.count * reader_.record_size();
        if (status s = out_.write(block.value.records, bytes); !s.ok()) return s;
    }
}

template <class Change>
status record_rewrite::copy_where(std::size_t offset, std::int32_t value, Change&& change) {
    const std::size_t size = reader_.record_size();
    for (;;) {
        result<record_block> block = reader_.next_block();
        if (!block.ok()) return block.error;
        const std::size_t count = block.value.count;
        if (count == 0) return status::success();
        unsigned char* const records = block.value.records;
        // Kept records move down only after one was left out, a run at a time.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count;) {
            const std::size_t match =
                i + find_field(records + i * size, count - i, size, offset, value);
            if (kept != i)
                std::memmove(records + kept * size, records + i * size, (match - i) * size);
            kept += match - i;
            if (match == count) break;
            unsigned char* const image = records + match * size;
            if (change(image)) {
                if (kept != match) std::memmove(records + kept * size, image, size);
                ++kept;
            }
            i = match + 1;
        }
        if (status s = out_.write(records, kept * size); !s.ok()) return s;
    }
}

}  // namespace storage
