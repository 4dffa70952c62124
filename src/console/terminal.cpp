#include "console/terminal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/output.hpp"

namespace console {
namespace {

constexpr int restored_signals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// The one terminal whose mode is changed at a time, for the signal handler.
volatile sig_atomic_t changed_fd = -1;
struct termios saved_mode;
struct sigaction old_actions[sizeof restored_signals / sizeof restored_signals[0]];

extern "C" void restore_and_reraise(int sig) {
    if (changed_fd >= 0) tcsetattr(changed_fd, TCSANOW, &saved_mode);
    signal(sig, SIG_DFL);
    raise(sig);
}

void restore_signal_actions() {
    for (std::size_t i = 0; i < std::size(restored_signals); ++i) {
        sigaction(restored_signals[i], &old_actions[i], nullptr);
    }
}

// Sets a new mode on fd, to be undone by end_mode_change() or by a signal.
bool begin_mode_change(int fd, void (*change)(struct termios&)) {
    struct termios mode;
    if (tcgetattr(fd, &mode) < 0) return false;
    saved_mode = mode;
    changed_fd = fd;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(restored_signals); ++i) {
        sigaction(restored_signals[i], &action, &old_actions[i]);
    }
    change(mode);
    if (tcsetattr(fd, TCSANOW, &mode) < 0) {
        changed_fd = -1;
        restore_signal_actions();
        return false;
    }
    return true;
}

void end_mode_change() {
    int fd = changed_fd;
    if (fd < 0) return;
    int r;
    do {
        r = tcsetattr(fd, TCSANOW, &saved_mode);
    } while (r < 0 && errno == EINTR);
    changed_fd = -1;
    restore_signal_actions();
}

void raw_no_echo(struct termios& mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
}

void no_echo(struct termios& mode) { mode.c_lflag &= ~static_cast<tcflag_t>(ECHO); }

// Whether standard input is the controlling terminal, the one /dev/tty
// names. Device numbers cannot tell: /dev/tty has a device number of its
// own. A terminal whose session is ours is our controlling terminal.
bool input_is_controlling_terminal() {
    return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0);
}

void read_one_key(int tty) {
    unsigned char key[16];
    ssize_t n;
    do {
        n = ::read(tty, key, 1);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return;
    // The rest of a key that sends several bytes (arrows, function keys)
    // arrives with its first byte; take it without waiting.
    int flags = fcntl(tty, F_GETFL);
    if (flags < 0 || fcntl(tty, F_SETFL, flags | O_NONBLOCK) < 0) return;
    while (::read(tty, key, sizeof key) > 0) {
    }
    (void)fcntl(tty, F_SETFL, flags);
}

class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

void wait_for_key(input& in) {
    descriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    bool terminal = tty.get() >= 0 && isatty(tty.get());
    // Lines already typed belong to the line reads: move them out of the
    // terminal's queue before it switches mode, or they would count as a key.
    if (terminal && input_is_controlling_terminal()) in.take_in_ready();
    terminal = terminal && begin_mode_change(tty.get(), raw_no_echo);
    // The prompt goes out only once echo is off: a key pressed the moment
    // it shows must not be echoed.
    out().flush();
    if (!terminal) return;
    read_one_key(tty.get());
    end_mode_change();
}

echo_off::echo_off() {
    if (isatty(STDIN_FILENO)) active_ = begin_mode_change(STDIN_FILENO, no_echo);
}

echo_off::~echo_off() {
    if (active_) end_mode_change();
}

}  // namespace console
