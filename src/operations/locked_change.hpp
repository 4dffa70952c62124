// The file work of one change, shared with the other sessions in the
// folder. It waits for the folder lock with no signal held back, so Ctrl-C
// ends the wait with nothing done; once the lock is held, the signals are
// held back. It ends in the order the others and the operator rely on: the
// files are durable (the caller's work), the lock goes, the change's text
// is written out, and only then may a held signal take effect, so that a
// Ctrl-Z never stops a process holding the lock and a signal never ends
// the program before the confirmation of what it stored is out.
#pragma once

#include <optional>

#include "console/output.hpp"
#include "process/signal_guard.hpp"
#include "storage/folder_lock.hpp"
#include "storage/status.hpp"

namespace operations {

class locked_change {
  public:
    // out: the screen the change's text goes to.
    explicit locked_change(console::output& out) : out_(out) {}
    locked_change(const locked_change&) = delete;
    locked_change& operator=(const locked_change&) = delete;
    ~locked_change() { end(); }

    // Waits for the lock on the working folder, then holds signals back.
    [[nodiscard]] storage::status begin();
    // Lets the lock go once the files are durable; the signals stay held
    // while the change's text is written.
    void unlock() { lock_.release(); }
    // Lets the lock go, writes out the text so far, then the signals.
    void end();

  private:
    console::output& out_;
    storage::folder_lock lock_;
    std::optional<process::signal_guard> held_;
};

}  // namespace operations
