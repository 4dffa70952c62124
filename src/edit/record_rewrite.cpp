/*
 * Streams the old records block by block through the caller's change into a temporary file, which
 * takes the old name only at the commit. Until then an error leaves the old file in place. Only
 * one block is held at a time, so the file's size does not matter.
 */
#include "edit/record_rewrite.hpp"

#include <fcntl.h>

#include <cstring>
#include <optional>

#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"
#include "storage/whole_file.hpp"

namespace edit {
namespace {

// The records of one block that are kept, moved together in place; the
// number of bytes kept.
std::size_t change_block(unsigned char* records, std::size_t count, std::size_t size,
                         const record_change& change) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* image = records + i * size;
        if (!change(image)) continue;
        // kept never exceeds i, so a record only moves down, over one already dealt with. With
        // three records and the second left out, the third moves to slot 1 and two records' bytes
        // are returned.
        if (kept != i) std::memmove(records + kept * size, image, size);
        ++kept;
    }
    return kept * size;
}

storage::status copy_changed(storage::record_reader& reader, storage::file& out,
                             const record_change& change) {
    for (;;) {
        storage::result<storage::record_block> block = reader.next_block();
        if (!block.ok()) return block.error;
        // Only an empty block read ends the copy; a block whose records are all left out writes
        // zero bytes and the loop goes on.
        if (block.value.count == 0) return storage::status::success();
        const std::size_t bytes =
            change_block(block.value.records, block.value.count, reader.record_size(), change);
        if (storage::status s = out.write_all(block.value.records, bytes); !s.ok()) return s;
    }
}

}  // namespace

rewrite_outcome rewrite_records(const char* path, const char* temp, std::size_t record_size,
                                const record_change& change) {
    storage::record_reader reader;
    if (storage::status s = reader.open(path, record_size, O_RDWR); !s.ok()) return {s};
    // Taken from the open handle, so it names the very file the records are read from. It stays
    // empty when there was no file.
    std::optional<storage::file_identity> old;
    if (reader.exists()) {
        storage::result<storage::file_identity> identity = reader.handle().identity();
        if (!identity.ok()) return {identity.error};
        old = identity.value;
    }
    storage::whole_file replacement;
    if (storage::status s = replacement.begin(path, temp); !s.ok()) return {s};
    storage::status s = copy_changed(reader, replacement.out(), change);
    if (s.ok()) s = replacement.commit(old);
    // renamed() is asked even after an error, because a commit can fail once the new file has its
    // name.
    return {s, replacement.renamed()};
}

storage::status check_writable(const char* path) {
    storage::result<storage::file> f = storage::open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace edit
