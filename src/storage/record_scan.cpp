#include "storage/record_scan.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace storage {

status record_reader::open(const char* path, std::size_t record_size) {
    record_size_ = record_size;
    // A multiple of the record size, so that whole reads never cut a record.
    capacity_ = block_bytes / record_size * record_size;
    carried_ = 0;
    at_end_ = false;
    status s = file::open(path, O_RDONLY, 0, f_);
    if (!s.ok() && s.err == ENOENT) {
        at_end_ = true;
        return status::success();
    }
    if (s.ok()) buf_ = std::make_unique<unsigned char[]>(capacity_);
    return s;
}

status record_reader::next_block(unsigned char*& records, std::size_t& count) {
    count = 0;
    records = buf_.get();
    if (at_end_) return status::success();
    if (carried_ > 0) std::memmove(buf_.get(), buf_.get() + carried_from_, carried_);
    std::size_t have = carried_;
    // Regular files fill the block in one read; short reads just loop.
    while (have < capacity_) {
        std::size_t got = 0;
        if (status s = f_.read_some(buf_.get() + have, capacity_ - have, got); !s.ok()) return s;
        if (got == 0) {
            at_end_ = true;
            break;
        }
        have += got;
    }
    count = have / record_size_;
    carried_from_ = count * record_size_;
    // A partial record at the end of the file is not a record.
    carried_ = at_end_ ? 0 : have - carried_from_;
    return status::success();
}

}  // namespace storage
