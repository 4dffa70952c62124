// Reads a record file from the start in large blocks and hands out its whole
// records in order, each exactly once. Memory stays the same whatever the
// file's size. A missing file reads as empty; a trailing partial record
// (the trace of an interrupted append) is the end of the file, never a record.
#pragma once

#include <cstddef>
#include <memory>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace storage {

class record_reader {
public:
    static constexpr std::size_t block_bytes = 256 * 1024;

    [[nodiscard]] status open(const char* path, std::size_t record_size);
    bool exists() const { return f_.is_open(); }
    file& handle() { return f_; }

    // The next run of whole records; count is 0 at the end of the file. The
    // bytes stay valid, and are the caller's to change, until the next call.
    [[nodiscard]] status next_block(unsigned char*& records, std::size_t& count);

private:
    file f_;
    std::size_t record_size_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<unsigned char[]> buf_;
    // Bytes of a record cut by the last read, at buf_[carried_from_]; they
    // move to the front when the next block is read.
    std::size_t carried_ = 0;
    std::size_t carried_from_ = 0;
    bool at_end_ = false;
};

// Calls visit(image) for each record in order until it returns true ("stop").
template <class Visit>
[[nodiscard]] status scan_records(const char* path, std::size_t record_size, Visit&& visit) {
    record_reader reader;
    if (status s = reader.open(path, record_size); !s.ok()) return s;
    for (;;) {
        unsigned char* records = nullptr;
        std::size_t count = 0;
        if (status s = reader.next_block(records, count); !s.ok()) return s;
        if (count == 0) return status::success();
        for (std::size_t i = 0; i < count; ++i) {
            if (visit(records + i * record_size)) return status::success();
        }
    }
}

}  // namespace storage
