#include "process/signal_guard.hpp"

#include "process/ending_signals.hpp"

namespace process {

signal_guard::signal_guard() {
    sigset_t held = ending_signal_set();
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, &old_);
}

signal_guard::~signal_guard() {
    sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace process
