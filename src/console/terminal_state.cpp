#include "console/terminal_state.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "console/terminal_calls.hpp"
#include "process/ending_signals.hpp"
#include "process/retry_on_eintr.hpp"
#include "process/signal_dispositions.hpp"

namespace console {
namespace {

// The signals that end the program and the terminal stop; each is caught
// while a state lives, but for one the program ignores.
void add_caught(sigset_t& set) {
    for (int sig : process::ending_signals()) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
}

template <class Each>
void for_each_caught(Each&& each) {
    for (int sig : process::ending_signals()) each(sig);
    each(SIGTSTP);
}

// The one changed terminal, shared with the signal handlers. fd is set last
// and cleared first, so a handler sees either nothing or a whole state.
struct changed_terminal {
    volatile sig_atomic_t fd = -1;
    struct termios own_mode {};  // the terminal's mode before the change
    struct termios changed_mode {};
    process::signal_dispositions dispositions;  // the caught ones and SIGCONT
};

changed_terminal current;

bool put_mode(int fd, const struct termios& mode) {
    return process::retry_on_eintr([&] { return terminal_sys().set_mode(fd, TCSANOW, &mode); }) ==
           0;
}

// tcsetattr succeeds when any part of the change was made; only reading
// the mode back tells whether the part that matters was.
bool mode_holds(int fd, const struct termios& wanted) {
    struct termios now;
    if (terminal_sys().get_mode(fd, &now) < 0) return false;
    constexpr tcflag_t relevant = ICANON | ECHO;
    if ((now.c_lflag & relevant) != (wanted.c_lflag & relevant)) return false;
    if ((wanted.c_lflag & ICANON) != 0) return true;
    return now.c_cc[VMIN] == wanted.c_cc[VMIN] && now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

struct termios changed(struct termios mode, terminal_mode how) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (how == terminal_mode::one_key) {
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
    }
    return mode;
}

// A background job must leave the terminal to the job in the foreground;
// the shell continues it again when it comes to the foreground. A terminal
// that is not the controlling one has no foreground job of ours to wait for.
bool may_set_mode(int fd) {
    pid_t foreground = ::tcgetpgrp(fd);
    return foreground < 0 || foreground == ::getpgrp();
}

void set_again() {
    int fd = current.fd;
    if (fd >= 0 && may_set_mode(fd)) (void)put_mode(fd, current.changed_mode);
}

extern "C" void on_held_signal(int sig);
extern "C" void on_continue(int sig);

// The signals with a handler here: the caught ones and SIGCONT.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    add_caught(set);
    sigaddset(&set, SIGCONT);
    return set;
}

// While a handler runs, the others wait; SIGTTOU waits too, so that a job
// sent a signal while in the background can still give the mode back.
struct sigaction handled_by(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals();
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_RESTART;
    return action;
}

bool any_disposition(const struct sigaction&) {
    return true;
}

// The terminal's own mode, then the signal with the disposition in force
// before: the process stops or ends there as it would have. If it goes on
// (continued after a stop, or a handler of its own returned), the mode is
// set again, without a word written.
extern "C" void on_held_signal(int sig) {
    int saved_errno = errno;
    int fd = current.fd;
    if (fd >= 0) (void)put_mode(fd, current.own_mode);
    if (current.dispositions.taken(sig)) {
        current.dispositions.give_back(sig);
        sigset_t just_this;
        sigemptyset(&just_this);
        sigaddset(&just_this, sig);
        (void)::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
        (void)::raise(sig);
        (void)::sigprocmask(SIG_BLOCK, &just_this, nullptr);
        current.dispositions.take_again(sig, handled_by(on_held_signal));
    }
    set_again();
    errno = saved_errno;
}

// Continued after a stop that could not be caught (SIGSTOP, or a read in
// the background): the shell may have given the terminal its own mode.
extern "C" void on_continue(int) {
    int saved_errno = errno;
    set_again();
    errno = saved_errno;
}

// An ignored signal stays ignored: it neither stops nor ends the process.
void catch_signals() {
    const struct sigaction held = handled_by(on_held_signal);
    for_each_caught([&](int sig) {
        (void)current.dispositions.take(sig, held, process::signal_dispositions::is_not_ignored);
    });
    (void)current.dispositions.take(SIGCONT, handled_by(on_continue), any_disposition);
}

// Holds back every signal with a handler here, while the state changes.
class handlers_held {
  public:
    handlers_held() {
        sigset_t held = handled_signals();
        (void)::sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~handlers_held() { (void)::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    handlers_held(const handlers_held&) = delete;
    handlers_held& operator=(const handlers_held&) = delete;

  private:
    sigset_t before_{};
};

void release_signals() {
    for_each_caught([](int sig) { current.dispositions.give_back(sig); });
    current.dispositions.give_back(SIGCONT);
}

}  // namespace

terminal_state::terminal_state(int fd, terminal_mode mode) {
    struct termios own;
    if (fd < 0 || current.fd >= 0 || terminal_sys().get_mode(fd, &own) < 0) return;
    // No handler may run before the state is whole.
    handlers_held hold;
    current.own_mode = own;
    current.changed_mode = changed(own, mode);
    catch_signals();
    current.fd = fd;
    if (put_mode(fd, current.changed_mode) && mode_holds(fd, current.changed_mode)) {
        active_ = true;
        return;
    }
    (void)put_mode(fd, own);
    current.fd = -1;
    release_signals();
}

terminal_state::~terminal_state() {
    (void)restore();
}

bool terminal_state::restore() {
    if (!active_) return true;
    active_ = false;
    // A signal held back here takes effect once the old dispositions are back.
    handlers_held hold;
    int fd = current.fd;
    bool restored = put_mode(fd, current.own_mode) && mode_holds(fd, current.own_mode);
    current.fd = -1;
    release_signals();
    return restored;
}

}  // namespace console
