// The one registry of signal dispositions this process puts in place of
// others': for each signal taken, what was in force before, so that it can
// be given back, from a signal handler too (sigaction is safe there). The
// terminal code and the temporary files each keep one for their handler.
#pragma once

#include <signal.h>

namespace process {

class signal_dispositions {
  public:
    // Puts action in force for sig when may_take says so of the disposition
    // in force now, keeping that one. True when sig is taken, also when
    // action is in force already. The disposition in force is asked each
    // time: whatever set it since (a child's start puts every default back)
    // is what the program has now.
    bool take(int sig, const struct sigaction& action,
              bool (*may_take)(const struct sigaction& now)) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) < 0) return false;
        if (taken(sig) && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == action.sa_handler)
            return true;
        if (!may_take(now) || ::sigaction(sig, &action, &earlier_[sig]) < 0) return false;
        taken_[sig] = 1;
        return true;
    }

    // Puts action in force again for a signal whose earlier disposition is
    // kept already (after a handler gave it back for a moment).
    void take_again(int sig, const struct sigaction& action) {
        (void)::sigaction(sig, &action, nullptr);
        taken_[sig] = 1;
    }

    // The earlier disposition in force again.
    void give_back(int sig) {
        if (!taken(sig)) return;
        taken_[sig] = 0;
        (void)::sigaction(sig, &earlier_[sig], nullptr);
    }

    // The same, or the default for a signal not taken here.
    void give_back_or_default(int sig) {
        if (taken(sig)) return give_back(sig);
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        (void)::sigaction(sig, &fallback, nullptr);
    }

    bool taken(int sig) const { return sig > 0 && sig < NSIG && taken_[sig] != 0; }

    static bool is_default(const struct sigaction& now) {
        return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
    }
    static bool is_not_ignored(const struct sigaction& now) {
        return (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_IGN;
    }

  private:
    struct sigaction earlier_[NSIG] = {};
    volatile sig_atomic_t taken_[NSIG] = {};
};

}  // namespace process
