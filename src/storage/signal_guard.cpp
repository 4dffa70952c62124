/*
 * Blocks five signals while the object lives, leaving them pending.
 */
#include "storage/signal_guard.hpp"

#include <initializer_list>

namespace storage {

signal_guard::signal_guard() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old_);
}

// Restores the saved mask, so signals blocked before the guard stay blocked.
signal_guard::~signal_guard() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace storage
