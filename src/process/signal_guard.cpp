/*
 * Blocks a set of signals for the guard's lifetime.
 */
#include "process/signal_guard.hpp"

#include "process/ending_signals.hpp"

namespace process {

namespace {

sigset_t change_signals() {
    sigset_t held = ending_signal_set();
    sigaddset(&held, SIGTSTP);
    return held;
}

}  // namespace

signal_guard::signal_guard() : signal_guard(change_signals()) {}

signal_guard::signal_guard(const sigset_t& held) {
    sigprocmask(SIG_BLOCK, &held, &old_);
}

signal_guard::~signal_guard() {
    // The saved mask is put back whole, so an inner guard leaves an outer guard's signals blocked.
    sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace process
