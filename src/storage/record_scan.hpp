// Reads a record file from the start in large blocks and hands out its whole
// records in order, each exactly once. Memory stays the same whatever the
// file's size. A missing file reads as empty; a trailing partial record
// (the trace of an interrupted append) is the end of the file, never a record.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "storage/result.hpp"
#include "storage/status.hpp"

namespace storage {

// A run of whole records, one after another.
struct record_block {
    unsigned char* records = nullptr;
    std::size_t count = 0;
};

class record_reader {
  public:
    // A whole number of pages, and small enough to stay in a core's cache
    // while its records are looked at.
    static constexpr std::size_t block_bytes = 256 * 1024;
    // For a copy that writes each block it reads: every read and write
    // costs the file system some work of its own, so a copy of a large file
    // takes less time in fewer, larger ones. The buffer is held only while
    // the copy lasts, whatever the file's size.
    static constexpr std::size_t copy_block_bytes = 1024 * 1024;

    // Reads blocks of block bytes, a whole number of pages.
    explicit record_reader(std::size_t block = block_bytes) : block_bytes_(block) {}
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;
    // Gives the buffer back for the process's next reader.
    ~record_reader();

    // Opens path with flags (O_RDONLY, or O_RDWR to find out at once that
    // the file may not be replaced); anything but a plain file is refused.
    [[nodiscard]] status open(const char* path, std::size_t record_size, int flags = O_RDONLY);
    // Reads f, opened by the caller, from where it stands up to limit bytes:
    // what is appended to the file later is not read.
    [[nodiscard]] status open(file f, std::size_t record_size, std::uint64_t limit);
    bool exists() const { return f_.is_open(); }
    file& handle() { return f_; }
    std::size_t record_size() const { return record_size_; }

    // The next run of whole records; count is 0 at the end of the file. The
    // bytes stay valid, and are the caller's to change, until the next call.
    result<record_block> next_block();

  private:
    struct free_deleter {
        void operator()(unsigned char* p) const { std::free(p); }
    };

    unsigned char* block() const { return buf_.bytes.get() + carry_space; }
    [[nodiscard]] status take_buffer(const char* path);

    // A page before the block, for the part of a record cut by the last
    // read (records are far smaller).
    static constexpr std::size_t carry_space = 4096;

    file f_;
    std::size_t record_size_ = 0;
    std::size_t block_bytes_;
    using buffer = std::unique_ptr<unsigned char[], free_deleter>;
    // A buffer and the largest block it holds.
    struct held_buffer {
        buffer bytes;
        std::size_t block_bytes = 0;
    };
    // The process's buffer between two readers: fresh pages for every
    // search would cost a page fault each, many times the reading of a
    // small file. The programs read on one thread.
    static held_buffer spare_;
    held_buffer buf_;
    // Bytes of a record cut by the last read, at block()[carried_from_];
    // they move to just before block() when the next block is read.
    std::size_t carried_ = 0;
    std::size_t carried_from_ = 0;
    std::uint64_t unread_ = std::numeric_limits<std::uint64_t>::max();
    bool at_end_ = false;
};

// Calls visit_block(records, count) for each block of whole records in
// order until it returns true ("stop").
template <class VisitBlock>
[[nodiscard]] status scan_blocks(record_reader& reader, VisitBlock&& visit_block) {
    for (;;) {
        result<record_block> block = reader.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0 || visit_block(block.value.records, block.value.count)) {
            return status::success();
        }
    }
}

// Calls visit(image) for each record in order until it returns true ("stop").
template <class Visit>
[[nodiscard]] status scan_records(record_reader& reader, Visit&& visit) {
    const std::size_t record_size = reader.record_size();
    return scan_blocks(reader, [&](const unsigned char* records, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (visit(records + i * record_size)) return true;
        }
        return false;
    });
}

template <class Visit>
[[nodiscard]] status scan_records(const char* path, std::size_t record_size, Visit&& visit) {
    record_reader reader;
    if (status s = reader.open(path, record_size); !s.ok()) return s;
    return scan_records(reader, visit);
}

// A search touches every record of the file, so it tests the one field it
// looks for, in groups of records that cost one branch each when none holds
// the value. Returns the index of the first of count records whose 32-bit
// field at offset holds value, or count.
inline std::size_t find_field(const unsigned char* records, std::size_t count, std::size_t size,
                              std::size_t offset, std::int32_t value) {
    constexpr std::size_t group = 8;
    const auto wanted = static_cast<std::uint32_t>(value);
    const unsigned char* field = records + offset;
    std::size_t i = 0;
    for (; i + group <= count; i += group) {
        bool any = false;
        for (std::size_t k = 0; k < group; ++k)
            any |= decode_fixed32(field + (i + k) * size) == wanted;
        if (any) break;
    }
    for (; i < count; ++i) {
        if (decode_fixed32(field + i * size) == wanted) return i;
    }
    return count;
}

// Like scan_records, but visits only the records whose 32-bit field at
// offset holds value.
template <class Visit>
[[nodiscard]] status scan_records_where(record_reader& reader, std::size_t offset,
                                        std::int32_t value, Visit&& visit) {
    const std::size_t record_size = reader.record_size();
    return scan_blocks(reader, [&](const unsigned char* records, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            i += find_field(records + i * record_size, count - i, record_size, offset, value);
            if (i < count && visit(records + i * record_size)) return true;
        }
        return false;
    });
}

template <class Visit>
[[nodiscard]] status scan_records_where(const char* path, std::size_t record_size,
                                        std::size_t offset, std::int32_t value, Visit&& visit) {
    record_reader reader;
    if (status s = reader.open(path, record_size); !s.ok()) return s;
    return scan_records_where(reader, offset, value, visit);
}

}  // namespace storage
