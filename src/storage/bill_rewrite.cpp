#include "storage/bill_rewrite.hpp"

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
        const std::size_t match = i + find_field(records + i * size, count - i, size, bill_layout::id,
                                                 bill_number);
        if (kept != i) std::memmove(records + kept * size, records + i * size, (match - i) * size);
        kept += match - i;
        if (match == count) break;
        ++dropped;
        i = match + 1;
    }
    return kept * size;
}

status copy_kept(record_reader& reader, file& out, std::int32_t bill_number, int& dropped) {
    for (;;) {
        unsigned char* records = nullptr;
        std::size_t count = 0;
        if (status s = reader.next_block(records, count); !s.ok()) return s;
        if (count == 0) return status::success();
        std::size_t bytes = keep_others(records, count, bill_number, dropped);
        if (status s = out.write_all(records, bytes); !s.ok()) return s;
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
