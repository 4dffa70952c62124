/*
 * Reads several of a child's descriptors through poll. pump appends what it reads to each source's
 * sink and marks a source closed at its end or on an error. finish calls it until no source is
 * open or time runs out, then waits for the child under the same deadline.
 */
#include "streams.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace e2e {
namespace {

// Never negative, as a negative timeout would make poll wait without limit.
int ms_until(clock_type::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

bool any_open(const std::vector<source>& sources) {
    for (const source& s : sources) {
        if (s.open) return true;
    }
    return false;
}

std::size_t pump(std::vector<source>& sources, clock_type::time_point deadline) {
    std::vector<pollfd> fds;
    // Closed sources are left out of fds, so which leads from an index in fds back to its source.
    std::vector<source*> which;
    for (source& s : sources) {
        if (!s.open) continue;
        fds.push_back({s.fd, POLLIN, 0});
        which.push_back(&s);
    }
    if (fds.empty()) return 0;
    int ready = ::poll(fds.data(), fds.size(), ms_until(deadline));
    if (ready <= 0) return 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        char buf[4096];
        ssize_t n;
        do {
            n = ::read(fds[i].fd, buf, sizeof buf);
        } while (n < 0 && errno == EINTR);
        // A terminal whose other side is closed says EIO, a pipe says 0.
        if (n <= 0) {
            which[i]->open = false;
            continue;
        }
        which[i]->sink->append(buf, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    return total;
}

void finish(pid_t pid, std::vector<source>& sources, run_result& result) {
    auto deadline = clock_type::now() + safety_limit;
    while (any_open(sources) && clock_type::now() < deadline) pump(sources, deadline);
    // A child can close its outputs and go on running, so its end is polled for without blocking,
    // which keeps the deadline in force.
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            result.ended = true;
            result.wait_status = status;
            break;
        }
        if (r < 0 && errno != EINTR) break;
        if (clock_type::now() >= deadline) {
            // A failure noted earlier is kept, as it came first.
            if (result.failure.empty()) {
                result.failure = "the program was still running after " +
                                 std::to_string(safety_limit.count()) + " s and was killed";
            }
            (void)::kill(pid, SIGKILL);
            result.killed = true;
            (void)::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace e2e
