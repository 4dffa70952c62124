#include "storage/bill_rewrite.hpp"

#include <fcntl.h>

#include <cstring>

#include "storage/atomic_replace.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"

namespace storage {
namespace {

// Squeezes the dropped records out of a block in place and returns the
// number of bytes kept. Kept records move only once a record before them has
// been dropped, a run at a time, so a block without a match costs no copy.
std::size_t keep_others(unsigned char* records, std::size_t count, std::int32_t bill_number,
                        int& dropped) {
    constexpr std::size_t size = bill_layout::size;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count;) {
        const std::size_t match = i + find_field(records + i * size, count - i, size, bill_layout::number,
                                                 bill_number);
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

status copy_kept(record_reader& reader, file& out, std::int32_t bill_number, int& dropped) {
    constexpr off_t writeback_step = 1024 * 1024;
    off_t written = 0;
    off_t handed_to_disk = 0;
    for (;;) {
        unsigned char* records = nullptr;
        std::size_t count = 0;
        if (status s = reader.next_block(records, count); !s.ok()) return s;
        if (count == 0) return status::success();
        std::size_t bytes = keep_others(records, count, bill_number, dropped);
        if (status s = out.write_all(records, bytes); !s.ok()) return s;
        written += static_cast<off_t>(bytes);
        if (written - handed_to_disk >= writeback_step) {
            start_writeback(out, handed_to_disk, written);
            handed_to_disk = written;
        }
    }
}

}  // namespace

rewrite_result drop_bills(std::int32_t bill_number) {
    rewrite_result result;
    record_reader reader;
    if (result.st = reader.open(bill_file, bill_layout::size); !result.st.ok()) return result;
    // A missing bill file is replaced by an empty one with the usual bits.
    mode_t mode = default_file_mode();
    if (reader.exists()) {
        if (result.st = reader.handle().mode(mode); !result.st.ok()) return result;
    }
    atomic_replacement replacement;
    if (result.st = replacement.begin(bill_file, bill_rewrite_file); !result.st.ok()) return result;
    result.st = copy_kept(reader, replacement.out(), bill_number, result.dropped);
    if (result.st.ok()) result.st = replacement.commit(mode);
    result.replaced = replacement.renamed();
    if (!result.replaced) result.dropped = 0;
    return result;
}

}  // namespace storage
