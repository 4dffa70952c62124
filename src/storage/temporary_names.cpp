#include "storage/temporary_names.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "process/ending_signals.hpp"

namespace storage {
namespace {

// Besides the signals that end the program from outside, two that a
// program may leave at their default: a file-size limit and a broken pipe.
constexpr int limit_signals[] = {SIGXFSZ, SIGPIPE};

// One name; live is set once the name is complete and cleared before it
// changes, so the handler never reads half a name.
struct slot {
    volatile sig_atomic_t live = 0;
    char name[PATH_MAX] = {};
};

// A process writes one file whole at a time; a few slots leave room.
std::array<slot, 4> slots;

// The signals caught, with what was in force before, for the handler.
struct caught_signal {
    volatile sig_atomic_t number = 0;  // 0: none
    struct sigaction earlier {};
};
std::array<caught_signal, NSIG> caught;

sigset_t ending_set() {
    sigset_t set = process::ending_signal_set();
    for (int sig : limit_signals) sigaddset(&set, sig);
    return set;
}

bool any_live() {
    for (const slot& s : slots) {
        if (s.live != 0) return true;
    }
    return false;
}

extern "C" void remove_temporaries(int sig) {
    const int saved_errno = errno;
    for (slot& s : slots) {
        if (s.live != 0) {
            (void)::unlink(s.name);
            s.live = 0;
        }
    }
    for (caught_signal& c : caught) {
        if (c.number == sig) {
            (void)::sigaction(sig, &c.earlier, nullptr);
            c.number = 0;
        }
    }
    // Delivered with the default, which ends the program, once this returns.
    (void)::raise(sig);
    errno = saved_errno;
}

// Only a signal that would end the program as it stands: one it ignores
// stays ignored, and one it handles is its own (a handler may well return,
// and the file must then still be there).
void catch_signal(int sig, const struct sigaction& action, caught_signal& slot) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) < 0 || now.sa_handler != SIG_DFL ||
        (now.sa_flags & SA_SIGINFO) != 0) {
        return;
    }
    if (::sigaction(sig, &action, &slot.earlier) == 0) slot.number = sig;
}

void catch_ending_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries;
    sigfillset(&action.sa_mask);
    std::size_t next = 0;
    auto catch_next = [&](int sig) {
        if (next < caught.size()) catch_signal(sig, action, caught[next++]);
    };
    for (int sig : process::ending_signals()) catch_next(sig);
    for (int sig : limit_signals) catch_next(sig);
}

void release_ending_signals() {
    for (caught_signal& c : caught) {
        if (c.number != 0) (void)::sigaction(c.number, &c.earlier, nullptr);
        c.number = 0;
    }
}

}  // namespace

temporary_names_held::temporary_names_held() : held_(ending_set()) {}

int note_temporary(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return ENAMETOOLONG;
    temporary_names_held held;
    for (slot& s : slots) {
        if (s.live != 0) continue;
        std::memcpy(s.name, path, length + 1);
        if (!any_live()) catch_ending_signals();
        s.live = 1;
        return 0;
    }
    return EMFILE;
}

void forget_temporary(const char* path) {
    temporary_names_held held;
    for (slot& s : slots) {
        if (s.live != 0 && std::strcmp(s.name, path) == 0) {
            s.live = 0;
            break;
        }
    }
    if (!any_live()) release_ending_signals();
}

}  // namespace storage
