#include "process/start_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "process/ending_signals.hpp"

namespace process {
namespace {

bool closed[3] = {};

// The lowest free number is the closed one: 0, 1 and 2 are opened in turn.
void open_closed_standard_descriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        closed[fd] = true;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // Nothing else may take the number: without /dev/null, end here.
        if (opened != fd) ::_exit(127);
    }
}

}  // namespace

void start_program(broken_pipe pipe) {
    open_closed_standard_descriptors();
    (void)::signal(SIGXFSZ, SIG_IGN);
    if (pipe == broken_pipe::is_an_error) (void)::signal(SIGPIPE, SIG_IGN);
    // Made now, so that no signal handler is the first to ask for it.
    (void)ending_signals();
}

bool closed_at_start(int fd) {
    return fd >= 0 && fd < 3 && closed[fd];
}

}  // namespace process
