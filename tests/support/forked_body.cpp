#include "forked_body.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "child_setup.hpp"
#include "failure.hpp"

// Present in a coverage build only.
extern "C" void __gcov_dump() __attribute__((weak));

namespace support {
namespace {

// The child leaves by _exit, which writes no coverage counts: a coverage
// build writes them first, as another user under a folder of its own
// (see child_setup.cpp).
void write_coverage_counts(uid_t test_user) {
    if (__gcov_dump == nullptr) return;
    const char* others = std::getenv("TESSARIN_COVERAGE_OTHER_USERS");
    if (::geteuid() != test_user && others != nullptr && *others != '\0') {
        const std::string prefix = std::string(others) + "/uid-" + std::to_string(::geteuid());
        ::setenv("GCOV_PREFIX", prefix.c_str(), 1);
    }
    __gcov_dump();
}

}  // namespace

exit_status run_forked(const std::function<int()>& body, clock::time_point deadline) {
    const uid_t test_user = ::geteuid();
    pid_t child = ::fork();
    if (child < 0) fail_errno("fork");
    if (child == 0) {
        default_signals();
        const int code = body();
        write_coverage_counts(test_user);
        ::_exit(code);
    }
    exit_status status;
    for (;;) {
        pid_t r = ::waitpid(child, &status.wait_status, WNOHANG | WUNTRACED);
        if (r == child && WIFSTOPPED(status.wait_status)) {
            // Nothing would continue it: left stopped, it waits out the deadline.
            status.stopped_by = WSTOPSIG(status.wait_status);
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status.wait_status, 0) < 0 && errno == EINTR) {
            }
            return status;
        }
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
