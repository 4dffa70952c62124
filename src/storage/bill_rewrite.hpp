// Deletion of bills: the bill file is copied without the dropped records
// into a new file that then replaces it in one rename, so there is never a
// moment without a bill file and a failure leaves the old one untouched.
#pragma once

#include <cstdint>

#include "storage/file.hpp"
#include "storage/result.hpp"

namespace storage {

struct dropped_bills {
    std::int64_t count = 0;  // records that carried the number
    bool replaced = false;   // the new file took the old one's place
    // The old bill file, still open once replaced. The kernel frees a large
    // file only at its last close, which takes a while: the caller closes
    // it after letting the folder lock go, so no other session waits.
    file old;
};

// Drops every bill numbered bill_number. The bill file is opened for
// writing too, so one this process may not write is refused rather than
// replaced; the new file keeps the old one's owner (where it may be set),
// group and permission bits. When replaced is false the bill file is
// exactly as it was. When replaced is true but the error is set, the
// change is made but the directory flush that makes it durable failed; the
// value holds in both cases.
result<dropped_bills> drop_bills(std::int32_t bill_number);

}  // namespace storage
