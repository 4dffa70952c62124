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
        if (kept != i) std::memmove(records + kept * size, image, size);
        ++kept;
    }
    return kept * size;
}

// Writes the kept records of one block, and the inserted one before the
// first of them that it precedes; insert becomes null once it is written.
storage::status write_block(storage::file& out, const unsigned char* records, std::size_t bytes,
                            std::size_t size, const record_insert*& insert) {
    std::size_t split = bytes;
    if (insert != nullptr) {
        for (std::size_t at = 0; at < bytes; at += size) {
            if (insert->goes_before(records + at)) {
                split = at;
                break;
            }
        }
    }
    if (storage::status s = out.write_all(records, split); !s.ok()) return s;
    if (split == bytes) return storage::status::success();
    if (storage::status s = out.write_all(insert->image, size); !s.ok()) return s;
    insert = nullptr;
    return out.write_all(records + split, bytes - split);
}

storage::status copy_changed(storage::record_reader& reader, storage::file& out,
                             const record_change& change, const record_insert* insert) {
    const std::size_t size = reader.record_size();
    for (;;) {
        storage::result<storage::record_block> block = reader.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) break;
        const std::size_t bytes =
            change_block(block.value.records, block.value.count, size, change);
        if (storage::status s = write_block(out, block.value.records, bytes, size, insert); !s.ok())
            return s;
    }
    if (insert == nullptr) return storage::status::success();
    return out.write_all(insert->image, size);
}

}  // namespace

rewrite_outcome rewrite_records(const char* path, const char* temp, std::size_t record_size,
                                const record_change& change, const record_insert* insert) {
    storage::record_reader reader;
    if (storage::status s = reader.open(path, record_size, O_RDWR); !s.ok()) return {s};
    std::optional<storage::file_identity> old;
    if (reader.exists()) {
        storage::result<storage::file_identity> identity = reader.handle().identity();
        if (!identity.ok()) return {identity.error};
        old = identity.value;
    }
    storage::whole_file replacement;
    if (storage::status s = replacement.begin(path, temp); !s.ok()) return {s};
    storage::status s = copy_changed(reader, replacement.out(), change, insert);
    if (s.ok()) s = replacement.commit(old);
    return {s, replacement.renamed()};
}

storage::status check_writable(const char* path) {
    storage::result<storage::file> f = storage::open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace edit
