/*
 * Takes the folder lock, then holds signals back; ending releases the lock, flushes the text and
 * lets the signals go last.
 */
#include "operations/locked_change.hpp"

#include "console/output.hpp"

namespace operations {

storage::status locked_change::begin() {
    if (storage::status s = lock_.acquire(".", storage::folder_lock::kind::exclusive); !s.ok()) {
        return s;
    }
    held_.emplace();
    return storage::status::success();
}

void locked_change::end() {
    unlock();
    out_.flush();
    held_.reset();
}

}  // namespace operations
