/*
 * Copies a record file block by block into a new file that then takes the old one's name. The
 * calls go in order: begin opens the reader and starts the writer, copy_inserting moves the
 * records across with a new one among them, and commit hands the writer the identity begin noted
 * in old_. The first failing step returns its status at once.
 */
#include "edit/record_rewrite.hpp"

#include <fcntl.h>

#include "storage/coding.hpp"
#include "storage/plain_file.hpp"

namespace edit {

storage::status record_rewrite::begin(const char* path, const char* temp, std::size_t record_size) {
    if (storage::status s = reader_.open(path, record_size); !s.ok()) return s;
    // A file that does not exist has no identity to take, so old_ stays as it was.
    if (reader_.exists()) {
        storage::result<storage::file_identity> identity = reader_.handle().identity();
        if (!identity.ok()) return identity.error;
        old_ = identity.value;
    }
    return out_.begin(path, temp);
}

// Puts image before the first record with a greater number, so an equal one stays ahead of it.
// With 40-byte records numbered 3, 5, 5, 9 and a new 5, split is 120: three records, the image,
// then the last 40 bytes.
storage::status record_rewrite::copy_inserting(std::size_t offset, const unsigned char* image) {
    const std::size_t size = reader_.record_size();
    const std::int32_t number = storage::decode_int32(image + offset);
    bool inserted = false;
    for (;;) {
        storage::result<storage::record_block> block = reader_.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) break;
        const unsigned char* records = block.value.records;
        const std::size_t bytes = block.value.count * size;
        // The whole block's length means no place was found in it; a place found is always less.
        std::size_t split = bytes;
        for (std::size_t at = 0; !inserted && at < bytes; at += size) {
            if (storage::decode_int32(records + at + offset) > number) {
                split = at;
                break;
            }
        }
        if (storage::status s = out_.write(records, split); !s.ok()) return s;
        if (split == bytes) continue;
        inserted = true;
        if (storage::status s = out_.write(image, size); !s.ok()) return s;
        if (storage::status s = out_.write(records + split, bytes - split); !s.ok()) return s;
    }
    // Reached without an insertion when no number was greater or there were no records: the image
    // goes last.
    return inserted ? storage::status::success() : out_.write(image, size);
}

storage::status record_rewrite::commit() {
    return out_.commit(old_);
}

storage::status check_writable(const char* path) {
    storage::result<storage::file> f = storage::open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace edit
