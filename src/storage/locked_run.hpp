// One run of a command-line change under the folder's lock: shared for a
// dry run, exclusive for a change. Signals are held back only once the
// lock is held, so a wait for it ends at Ctrl-C; the outcome is told after
// the lock goes, while they are still held, so that the text of what was
// done is out before a held signal ends the program.
#pragma once

#include <functional>

#include "process/signal_guard.hpp"
#include "storage/folder_lock.hpp"

namespace storage {

// outcome needs a storage::status member error; work(outcome&) runs locked.
template <class outcome, class work_fn>
void run_locked(bool dry_run, work_fn&& work, const std::function<void(const outcome&)>& tell) {
    outcome o;
    folder_lock lock;
    o.error = lock.acquire(".", dry_run ? folder_lock::kind::shared : folder_lock::kind::exclusive);
    if (!o.error.ok()) {
        tell(o);
        return;
    }
    process::signal_guard held;
    work(o);
    lock.release();
    tell(o);
}

}  // namespace storage
