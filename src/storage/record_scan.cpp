#include "storage/record_scan.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace storage {

status record_reader::open(const char* path, std::size_t record_size) {
    file f;
    status s = file::open(path, O_RDONLY, 0, f);
    if (!s.ok() && s.err != ENOENT) return s;
    return open(std::move(f), record_size, std::numeric_limits<std::uint64_t>::max());
}

status record_reader::open(file f, std::size_t record_size, std::uint64_t limit) {
    f_ = std::move(f);
    const char* path = f_.path();
    record_size_ = record_size;
    carried_ = 0;
    unread_ = limit;
    // A file that is not open is a missing one, and reads as empty.
    at_end_ = !f_.is_open();
    if (at_end_) return status::success();
    // Every read goes from a page boundary of the file to a page boundary of
    // the buffer: on some CPUs the kernel's copy runs several times slower
    // when source and destination sit at nearby offsets within their pages.
    // A reader opened again keeps its buffer.
    if (!buf_) buf_.reset(static_cast<unsigned char*>(std::aligned_alloc(carry_space, carry_space + block_bytes)));
    if (!buf_) return status::failure("allocate a buffer for", path, ENOMEM);
    return status::success();
}

status record_reader::next_block(unsigned char*& records, std::size_t& count) {
    count = 0;
    records = nullptr;
    // A missing file has no buffer to point into: it is at its end from the start.
    if (at_end_) return status::success();
    unsigned char* const start = block() - carried_;
    if (carried_ > 0) std::memmove(start, block() + carried_from_, carried_);
    std::size_t have = 0;
    // Regular files fill the block in one read; short reads just loop.
    while (have < block_bytes) {
        const std::size_t want = unread_ < block_bytes - have ? unread_ : block_bytes - have;
        std::size_t got = 0;
        if (want > 0) {
            if (status s = f_.read_some(block() + have, want, got); !s.ok()) return s;
        }
        if (got == 0) {
            at_end_ = true;
            break;
        }
        have += got;
        unread_ -= got;
    }
    const std::size_t bytes = carried_ + have;
    count = bytes / record_size_;
    records = start;
    // A partial record at the end of the file is not a record.
    const std::size_t cut = at_end_ ? 0 : bytes - count * record_size_;
    carried_from_ = have - cut;
    carried_ = cut;
    return status::success();
}

}  // namespace storage
