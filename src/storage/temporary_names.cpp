#include "storage/temporary_names.hpp"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace storage {
namespace {

// The signals whose default action ends the program and that a person, a
// shutdown or a limit may send while a file is being written.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
constexpr std::size_t ending_count = std::size(ending_signals);

// One name; live is set once the name is complete and cleared before it
// changes, so the handler never reads half a name.
struct slot {
    volatile sig_atomic_t live = 0;
    char name[PATH_MAX] = {};
};

// A process writes one file whole at a time; a few slots leave room.
std::array<slot, 4> slots;

struct sigaction earlier[ending_count];
volatile sig_atomic_t caught[ending_count] = {};

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ending_signals) sigaddset(&set, sig);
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
    for (std::size_t i = 0; i < ending_count; ++i) {
        if (ending_signals[i] == sig && caught[i] != 0) {
            (void)::sigaction(sig, &earlier[i], nullptr);
            caught[i] = 0;
        }
    }
    // Delivered with the default, which ends the program, once this returns.
    (void)::raise(sig);
    errno = saved_errno;
}

// Only a signal that would end the program as it stands: one it ignores
// stays ignored, and one it handles is its own (a handler may well return,
// and the file must then still be there).
void catch_ending_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries;
    sigfillset(&action.sa_mask);
    for (std::size_t i = 0; i < ending_count; ++i) {
        struct sigaction now {};
        if (::sigaction(ending_signals[i], nullptr, &now) < 0 || now.sa_handler != SIG_DFL ||
            (now.sa_flags & SA_SIGINFO) != 0) {
            continue;
        }
        caught[i] = ::sigaction(ending_signals[i], &action, &earlier[i]) == 0 ? 1 : 0;
    }
}

void release_ending_signals() {
    for (std::size_t i = 0; i < ending_count; ++i) {
        if (caught[i] != 0) (void)::sigaction(ending_signals[i], &earlier[i], nullptr);
        caught[i] = 0;
    }
}

}  // namespace

temporary_names_held::temporary_names_held() {
    const sigset_t set = ending_set();
    (void)::sigprocmask(SIG_BLOCK, &set, &old_);
}

temporary_names_held::~temporary_names_held() {
    (void)::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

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
