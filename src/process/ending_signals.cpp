#include "process/ending_signals.hpp"

#include <array>
#include <cstddef>

namespace process {
namespace {

// The signals below the real-time ones that end a process by default and
// are neither faults of the program nor SIGXFSZ or SIGPIPE.
constexpr int classic_ending[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};

struct signal_list {
    std::array<int, NSIG> numbers{};
    std::size_t count = 0;

    signal_list() {
        for (int sig = 1; sig < NSIG; ++sig) {
            if (ends_by_default(sig)) numbers[count++] = sig;
        }
    }

    static bool ends_by_default(int sig) {
        if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
        for (int classic : classic_ending) {
            if (classic == sig) return true;
        }
        return false;
    }
};

const signal_list& list() {
    static const signal_list instance;
    return instance;
}

}  // namespace

std::span<const int> ending_signals() {
    const signal_list& l = list();
    return {l.numbers.data(), l.count};
}

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ending_signals()) sigaddset(&set, sig);
    return set;
}

}  // namespace process
