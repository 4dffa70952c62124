#include "storage/temporary_names.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "process/ending_signals.hpp"
#include "process/signal_dispositions.hpp"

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
process::signal_dispositions caught;

sigset_t ending_set() {
    sigset_t set = process::ending_signal_set();
    for (int sig : limit_signals) sigaddset(&set, sig);
    return set;
}

extern "C" void remove_temporaries(int sig) {
    const int saved_errno = errno;
    for (slot& s : slots) {
        if (s.live != 0) {
            (void)::unlink(s.name);
            s.live = 0;
        }
    }
    // Only a default is ever taken.
    caught.give_back_or_default(sig);
    // Delivered with the default, which ends the program, once this returns.
    (void)::raise(sig);
    errno = saved_errno;
}

// Only a signal that would end the program as it stands: one it ignores
// stays ignored, and one it handles is its own (a handler may well return,
// and the file must then still be there). A signal once caught stays
// caught: with no file noted the handler does what the default does, and
// the next file costs no call for it.
void catch_ending_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries;
    sigfillset(&action.sa_mask);
    for (int sig : process::ending_signals()) {
        (void)caught.take(sig, action, process::signal_dispositions::is_default);
    }
    for (int sig : limit_signals) {
        (void)caught.take(sig, action, process::signal_dispositions::is_default);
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
        catch_ending_signals();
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
}

}  // namespace storage
