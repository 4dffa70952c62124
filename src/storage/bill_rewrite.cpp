/*
 * Deletes bills by number by running the bill file through a record_rewrite whose callback counts
 * and drops the matches.
 */
#include "storage/bill_rewrite.hpp"

#include <utility>

#include "storage/record_rewrite.hpp"
#include "storage/records.hpp"

namespace storage {

result<dropped_bills> drop_bills(std::int32_t bill_number) {
    record_rewrite rewrite;
    if (status s = rewrite.begin(bill_file, bill_rewrite_file, bill_layout::size, O_RDWR); !s.ok())
        return {s};
    std::int64_t dropped = 0;
    status s = rewrite.copy_where(bill_layout::number, bill_number, [&](unsigned char*) {
        ++dropped;
        return false;
    });
    if (s.ok()) s = rewrite.commit();
    // Tests the rewrite rather than s, since an error after the rename must still hand back the
    // count.
    if (!rewrite.replaced()) return {s};
    return {s, {dropped, true, rewrite.take_old()}};
}

}  // namespace storage
