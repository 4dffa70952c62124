#include "forked_body.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "failure.hpp"

namespace support {
namespace {

void default_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) (void)::sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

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
