#include "process/signal_guard.hpp"

#include "process/held_signals.hpp"

namespace process {

signal_guard::signal_guard() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : held_signals) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old_);
}

signal_guard::~signal_guard() {
    sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace process
