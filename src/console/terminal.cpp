#include "console/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/key_press.hpp"
#include "console/output.hpp"
#include "process/retry_on_eintr.hpp"

namespace console {
namespace {

// Whether standard input is the controlling terminal, the one /dev/tty
// names. Device numbers cannot tell: /dev/tty has a device number of its
// own. A terminal whose session is ours is our controlling terminal.
bool input_is_controlling_terminal() {
    return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0);
}

bool byte_ready(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    return process::retry_on_eintr([&] { return ::poll(&p, 1, 0); }) == 1 &&
           (p.revents & POLLIN) != 0;
}

bool read_byte(int fd, char& byte) {
    return process::retry_on_eintr([&] { return ::read(fd, &byte, 1); }) == 1;
}

// Waits for the first byte of a key. The rest of a key that sends several
// bytes (arrows, function keys, letters beyond ASCII) arrives with it and
// is taken without waiting, byte by byte, so that nothing typed after the
// key is taken with it.
void read_one_key(int tty) {
    char key[max_key_length];
    std::size_t length = 0;
    if (!read_byte(tty, key[0])) return;
    length = 1;
    while (key_goes_on({key, length}) && byte_ready(tty) && read_byte(tty, key[length])) ++length;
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
    terminal_state one_key(terminal ? tty.get() : -1, terminal_mode::one_key);
    // The prompt goes out only once echo is off: a key pressed the moment
    // it shows must not be echoed.
    out().flush();
    // Nobody sees the prompt: no key is awaited.
    if (one_key.active() && !out().failed()) read_one_key(tty.get());
}

echo_off::echo_off() : state_(STDIN_FILENO, terminal_mode::no_echo) {}

}  // namespace console
