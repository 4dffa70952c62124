#include "storage/record_scan.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "storage/plain_file.hpp"

namespace storage {

record_reader::held_buffer record_reader::spare_;

// The larger of two is kept: a copy's buffer serves a later scan too.
record_reader::~record_reader() {
    if (buf_.block_bytes > spare_.block_bytes) spare_ = std::move(buf_);
}

status record_reader::open(const char* path, std::size_t record_size, int flags) {
    result<file> opened = open_plain_file(path, flags, 0);
    if (!opened.ok() && opened.error.err != ENOENT) return opened.error;
    return open(std::move(opened.value), record_size, std::numeric_limits<std::uint64_t>::max());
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
    return take_buffer(path);
}

// Every read goes from a page boundary of the file to a page boundary of
// the buffer: on some CPUs the kernel's copy runs several times slower
// when source and destination sit at nearby offsets within their pages. A
// reader opened again keeps its buffer; the spare one serves when it holds
// this reader's blocks.
status record_reader::take_buffer(const char* path) {
    if (buf_.bytes) return status::success();
    if (spare_.bytes && spare_.block_bytes >= block_bytes_) {
        buf_ = std::exchange(spare_, {});
        return status::success();
    }
    // A smaller spare would give way to this buffer at its end: it goes now.
    spare_ = {};
    buf_.bytes.reset(
        static_cast<unsigned char*>(std::aligned_alloc(carry_space, carry_space + block_bytes_)));
    if (!buf_.bytes) return status::failure("allocate a buffer for", path, ENOMEM);
    buf_.block_bytes = block_bytes_;
    return status::success();
}

result<record_block> record_reader::next_block() {
    // A missing file has no buffer to point into: it is at its end from the start.
    if (at_end_) return {};
    unsigned char* const start = block() - carried_;
    if (carried_ > 0) std::memmove(start, block() + carried_from_, carried_);
    std::size_t have = 0;
    // Regular files fill the block in one read; short reads just loop.
    while (have < block_bytes_) {
        const std::size_t want = unread_ < block_bytes_ - have ? unread_ : block_bytes_ - have;
        std::size_t got = 0;
        if (want > 0) {
            result<std::size_t> read = f_.read_some(block() + have, want);
            if (!read.ok()) return {read.error};
            got = read.value;
        }
        if (got == 0) {
            at_end_ = true;
            break;
        }
        have += got;
        unread_ -= got;
    }
    const std::size_t bytes = carried_ + have;
    const std::size_t count = bytes / record_size_;
    // A partial record at the end of the file is not a record.
    const std::size_t cut = at_end_ ? 0 : bytes - count * record_size_;
    carried_from_ = have - cut;
    carried_ = cut;
    return {.value = {start, count}};
}

}  // namespace storage
