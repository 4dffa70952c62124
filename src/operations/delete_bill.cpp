// Menu choice 4: delete every bill that carries the typed number, by
// replacing the bill file with a copy that leaves them out.
#include "console/ask.hpp"
#include "console/output.hpp"
#include "operations/locked_change.hpp"
#include "operations/operations.hpp"
#include "operations/report_not_done.hpp"
#include "storage/bill_rewrite.hpp"

namespace operations {

using namespace storage;

void delete_bill(const console::session& dialogue) {
    auto& out = dialogue.out;
    std::int32_t bill_number = 0;
    if (!console::ask_number(dialogue, "\n Enter bill id. whose bill you want to delete.  ",
                             bill_number)) {
        return;
    }
    locked_change change{out};
    result<dropped_bills> dropped;
    if (status s = change.begin(); !s.ok()) {
        dropped.error = s;
    } else {
        dropped = drop_bills(bill_number);
    }
    change.unlock();                  // a million texts need not keep the others waiting
    (void)dropped.value.old.close();  // freeing a large file takes a while: not under the lock
    if (!dropped.value.replaced) {
        report_not_done(out, "No bill deleted; bill1.txt is unchanged", dropped.error);
        return;
    }
    for (std::int64_t i = 0; i < dropped.value.count; ++i) {
        out.print("\n Bill with id no.  %d DELETED successfully.", bill_number);
    }
    if (dropped.value.count == 0) {
        out.print("\n Error! No such bill with id no.  %d  exist.", bill_number);
    }
    if (!dropped.ok()) {
        report_not_done(
            out, "The new bill1.txt may not survive a power failure: the folder was not flushed",
            dropped.error);
    }
}

}  // namespace operations
