// The list of the signals that end the program, against the rule it must
// follow: every signal from 1 to SIGRTMAX whose default action ends a
// process, less those that cannot be caught, the faults of the program
// itself, SIGXFSZ and SIGPIPE. The default actions are not taken from a
// table: each signal is raised in a child with its default disposition, and
// what happens to the child says what the action is.
#include "process/ending_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <set>
#include <vector>

#include "support/forked_body.hpp"
#include "support/signal_kinds.hpp"

namespace {

enum class default_action { ends, stops, nothing };

// Raises sig in a child whose disposition of it is the default.
default_action default_action_of(int sig) {
    const support::exit_status status = support::run_forked([sig] {
        const struct rlimit no_core = {0, 0};
        (void)::setrlimit(RLIMIT_CORE, &no_core);
        (void)::raise(sig);
        return 0;
    });
    if (status.stopped_by == sig) return default_action::stops;
    if (status.ended_by(sig)) return default_action::ends;
    EXPECT_TRUE(status.exited_with(0)) << "signal " << sig << ": " << status.describe();
    return default_action::nothing;
}

const std::set<int> left_out = {SIGKILL, SIGSTOP, SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                SIGABRT, SIGTRAP, SIGSYS,  SIGXFSZ, SIGPIPE};

// The C library keeps the signals between the classic ones and SIGRTMIN
// for itself: the program may not touch them.
bool kept_by_the_library(int sig) {
    return sig > SIGSYS && sig < SIGRTMIN;
}

std::vector<int> by_the_rule() {
    std::vector<int> ending;
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if (kept_by_the_library(sig) || left_out.contains(sig)) continue;
        if (default_action_of(sig) == default_action::ends) ending.push_back(sig);
    }
    return ending;
}

std::vector<int> the_list() {
    std::span<const int> list = process::ending_signals();
    return {list.begin(), list.end()};
}

TEST(EndingSignals, AreThoseTheRuleNames) {
    EXPECT_EQ(the_list(), by_the_rule());
}

TEST(EndingSignals, AreTheNamedOnesAndEveryRealTimeSignal) {
    std::vector<int> named;
    for (const support::named_signal& s : support::every_ending_signal()) named.push_back(s.number);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(the_list(), named);
}

TEST(EndingSignals, LeaveOutFaultsLimitsPipesAndWhatCannotBeCaught) {
    for (int sig : the_list()) EXPECT_FALSE(left_out.contains(sig)) << "signal " << sig;
    for (int sig : the_list()) EXPECT_FALSE(kept_by_the_library(sig)) << "signal " << sig;
}

TEST(EndingSignals, AsASetHoldExactlyTheList) {
    const sigset_t set = process::ending_signal_set();
    const std::vector<int> list = the_list();
    for (int sig = 1; sig < NSIG; ++sig) {
        const bool listed = std::find(list.begin(), list.end(), sig) != list.end();
        EXPECT_EQ(sigismember(&set, sig) == 1, listed) << "signal " << sig;
    }
}

}  // namespace
