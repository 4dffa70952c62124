#include "process/start_program.hpp"

#include <signal.h>

#include "process/ending_signals.hpp"

namespace process {

void start_program(broken_pipe pipe) {
    (void)::signal(SIGXFSZ, SIG_IGN);
    if (pipe == broken_pipe::is_an_error) (void)::signal(SIGPIPE, SIG_IGN);
    // Made now, so that no signal handler is the first to ask for it.
    (void)ending_signals();
}

}  // namespace process
