#include "forked_body.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "child_setup.hpp"
#include "failure.hpp"

namespace support {

exit_status run_forked(const std::function<int()>& body, clock::time_point deadline) {
    pid_t child = ::fork();
    if (child < 0) fail_errno("fork");
    if (child == 0) {
        default_signals();
        ::_exit(body());
    }
    exit_status status;
    for (;;) {
        pid_t r = ::waitpid(child, &status.wait_status, WNOHANG);
        if (r == child) return status;
        if (r < 0 && errno != EINTR) fail_errno("waitpid");
        if (clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            (void)::waitpid(child, &status.wait_status, 0);
            status.killed_at_deadline = true;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace support
