/*
 * Streams the records of an old file into a replacement written under a temporary name. begin()
 * must come first: it opens the reader, notes the old file's identity and starts the writer; a
 * copy then moves blocks from one to the other, and commit() passes the noted identity on with the
 * new content.
 */
#include "storage/record_rewrite.hpp"

#include <fcntl.h>

#include "storage/coding.hpp"
#include "storage/plain_file.hpp"

namespace storage {

status record_rewrite::begin(const char* path, const char* temp, std::size_t record_size,
                             int flags) {
    if (status s = reader_.open(path, record_size, flags); !s.ok()) return s;
    off_t old_size = 0;
    // A missing file is no error: old_ stays empty and the size 0.
    if (reader_.exists()) {
        result<file_identity> identity = reader_.handle().identity();
        if (!identity.ok()) return identity.error;
        old_ = identity.value;
        result<off_t> size = reader_.handle().size();
        if (!size.ok()) return size.error;
        old_size = size.value;
    }
    if (status s = out_.begin(path, temp); !s.ok()) return s;
    // The new file is about the old one's size: its blocks are taken at once.
    out_.reserve(old_size);
    return status::success();
}

status record_rewrite::copy_inserting(std::size_t offset, const unsigned char* image) {
    const std::size_t size = reader_.record_size();
    const std::int32_t number = decode_int32(image + offset);
    bool inserted = false;
    for (;;) {
        result<record_block> block = reader_.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) break;
        const unsigned char* records = block.value.records;
        const std::size_t bytes = block.value.count * size;
        std::size_t split = bytes;
        for (std::size_t at = 0; !inserted && at < bytes; at += size) {
            // The strict comparison puts the new record after its equals: 5 into 3, 5, 5, 8 lands
            // before the 8.
            if (decode_int32(records + at + offset) > number) {
                split = at;
                break;
            }
        }
        if (status s = out_.write(records, split); !s.ok()) return s;
        // A split at the block's end means nothing was found here, or the image went in earlier;
        // either way the whole block is already written.
        if (split == bytes) continue;
        inserted = true;
        if (status s = out_.write(image, size); !s.ok()) return s;
        if (status s = out_.write(records + split, bytes - split); !s.ok()) return s;
    }
    return inserted ? status::success() : out_.write(image, size);
}

status record_rewrite::commit() {
    return out_.commit(old_);
}

status check_writable(const char* path) {
    // Without O_CREAT a missing file is an error here.
    result<file> f = open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace storage
