#include "storage/bill_rewrite.hpp"

#include <fcntl.h>

#include <cstring>
#include <optional>
#include <utility>

#include "storage/coding.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"
#include "storage/whole_file.hpp"

namespace storage {
namespace {

// Squeezes the dropped records out of a block in place and returns the
// number of bytes kept. Kept records move only once a record before them has
// been dropped, a run at a time, so a block without a match costs no copy.
std::size_t keep_others(unsigned char* records, std::size_t count, std::int32_t bill_number,
                        std::int64_t& dropped) {
    constexpr std::size_t size = bill_layout::size;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count;) {
        const std::size_t match =
            i + find_field(records + i * size, count - i, size, bill_layout::number, bill_number);
        if (kept != i) std::memmove(records + kept * size, records + i * size, (match - i) * size);
        kept += match - i;
        if (match == count) break;
        ++dropped;
        i = match + 1;
    }
    return kept * size;
}

// Has the disk start writing out what was copied so far, so that it works
// while the copy goes on and the flush at the end has less to wait for.
// Only a hint: the fsync before the rename makes the copy durable, so its
// result does not matter.
void start_writeback(const file& out, off_t from, off_t to) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(out.fd(), from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    (void)out, (void)from, (void)to;
#endif
}

status copy_kept(record_reader& reader, file& out, std::int32_t bill_number,
                 std::int64_t& dropped) {
    constexpr off_t writeback_step = 1024 * 1024;
    off_t written = 0;
    off_t handed_to_disk = 0;
    for (;;) {
        result<record_block> block = reader.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) return status::success();
        unsigned char* const records = block.value.records;
        std::size_t bytes = keep_others(records, block.value.count, bill_number, dropped);
        if (status s = out.write_all(records, bytes); !s.ok()) return s;
        written += static_cast<off_t>(bytes);
        if (written - handed_to_disk >= writeback_step) {
            start_writeback(out, handed_to_disk, written);
            handed_to_disk = written;
        }
    }
}

}  // namespace

result<dropped_bills> drop_bills(std::int32_t bill_number) {
    record_reader reader;
    if (status s = reader.open(bill_file, bill_layout::size, O_RDWR); !s.ok()) return {s};
    // A missing bill file is replaced by an empty one with the usual bits.
    std::optional<file_identity> old;
    if (reader.exists()) {
        result<file_identity> identity = reader.handle().identity();
        if (!identity.ok()) return {identity.error};
        old = identity.value;
    }
    whole_file replacement;
    if (status s = replacement.begin(bill_file, bill_rewrite_file); !s.ok()) return {s};
    std::int64_t dropped = 0;
    status s = copy_kept(reader, replacement.out(), bill_number, dropped);
    if (s.ok()) s = replacement.commit(old);
    if (!replacement.renamed()) return {s};
    return {s, {dropped, true, std::move(reader.handle())}};
}

}  // namespace storage
