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

status copy_kept(record_reader& reader, whole_file& out, std::int32_t bill_number,
                 std::int64_t& dropped) {
    for (;;) {
        result<record_block> block = reader.next_block();
        if (!block.ok()) return block.error;
        if (block.value.count == 0) return status::success();
        unsigned char* const records = block.value.records;
        std::size_t bytes = keep_others(records, block.value.count, bill_number, dropped);
        if (status s = out.write(records, bytes); !s.ok()) return s;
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
    status s = copy_kept(reader, replacement, bill_number, dropped);
    if (s.ok()) s = replacement.commit(old);
    if (!replacement.renamed()) return {s};
    return {s, {dropped, true, std::move(reader.handle())}};
}

}  // namespace storage
