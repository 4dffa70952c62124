/*
 * Starts a program on two pipes and drives it by writing input and waiting for expected text. The
 * constructor forks and executes; send writes to the program, while wait_for and finish both draw
 * on read_more, which appends to output_. finish comes last, as it closes both pipes and reaps the
 * process. A child destroyed without it is killed and reaped. Failures go to die with the reason.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "record_files.hpp"

extern char** environ;

namespace bench {
namespace {

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A child must not die of a closed pipe in the parent, nor the parent of
// one in the child.
struct ignore_sigpipe {
    // An ignored signal stays ignored across execve, so this covers both processes. A write to a
    // closed pipe then fails with EPIPE, which send reports.
    ignore_sigpipe() { ::signal(SIGPIPE, SIG_IGN); }
};

}  // namespace

double now_seconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

child::child(const std::string& program, const std::string& dir, const std::vector<std::string>& args) {
    static ignore_sigpipe once;
    // Everything the child needs is made before fork: only async-signal-safe
    // calls may follow it.
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // 16 is the length with the '=', so variables whose longer names merely begin alike are
        // kept.
        if (std::strncmp(*e, "TESSARIN_CONFIG=", 16) != 0) env.push_back(*e);
    }
    env.push_back(nullptr);
    // The child changes folder before it starts the program.
    char* resolved = ::realpath(program.c_str(), nullptr);
    if (resolved == nullptr) die(program + ": " + std::strerror(errno));
    const std::string path = resolved;
    std::free(resolved);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the spare pipe ends out of the program. If it held the write end of its
    // own input, it would never see that input end. The dup2 copies on 0 and 1 do not inherit the
    // flag.
    if (::pipe2(to_child, O_CLOEXEC) < 0) die(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(from_child, O_CLOEXEC) < 0) {
        ::close(to_child[0]);
        ::close(to_child[1]);
        die(std::string("pipe: ") + std::strerror(errno));
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // setsid detaches the program from the terminal. Any failure here ends the child with 127,
        // the shell's status for a command not found.
        if (::setsid() < 0 || ::chdir(dir.c_str()) < 0 || ::dup2(to_child[0], 0) < 0 ||
            ::dup2(from_child[1], 1) < 0) {
            ::_exit(127);
        }
        ::execve(path.c_str(), argv.data(), env.data());
        ::_exit(127);
    }
    // Saved because the closes may change errno. The parent must drop the child's ends: while it
    // held from_child[1], read_more would never meet the end of the output.
    int fork_errno = errno;
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    if (pid_ < 0) die(std::string("fork: ") + std::strerror(fork_errno));
}

child::~child() {
    close_fd(in_);
    close_fd(out_);
    // finish sets pid_ to -1, so this is only for a program not yet reaped.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int st;
        while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
    }
}

void child::send(std::string_view text) {
    while (!text.empty()) {
        ssize_t w = ::write(in_, text.data(), text.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) die(std::string("write to the program: ") + std::strerror(errno));
        text.remove_prefix(static_cast<std::size_t>(w));
    }
}

int child::read_more(double timeout_s) {
    struct pollfd p = {out_, POLLIN, 0};
    int r;
    do {
        // Rounded down to milliseconds, so under 1 ms left means a check without waiting.
        r = ::poll(&p, 1, static_cast<int>(timeout_s * 1000));
    } while (r < 0 && errno == EINTR);
    if (r < 0) die(std::string("poll: ") + std::strerror(errno));
    if (r == 0) return -1;
    char buf[64 * 1024];
    ssize_t n;
    do {
        n = ::read(out_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n < 0) die(std::string("read from the program: ") + std::strerror(errno));
    if (n == 0) return 0;
    output_.append(buf, static_cast<std::size_t>(n));
    return 1;
}

std::size_t child::wait_for(std::string_view text, std::size_t from, double timeout_s) {
    const double deadline = now_seconds() + timeout_s;
    for (;;) {
        // Searches again from the same position after each read, as the text may arrive split over
        // two. The returned end can serve as the next from.
        std::size_t at = output_.find(text, from);
        if (at != std::string::npos) return at + text.size();
        double left = deadline - now_seconds();
        if (left <= 0 || read_more(left) != 1) {
            die("the program did not write \"" + std::string(text) + "\"; it wrote:\n" + output_);
        }
    }
}

struct rusage child::finish(int& exit_status) {
    close_fd(in_);
    int more;
    // Draining first keeps the program from blocking on a full pipe before it can exit. The 30
    // seconds apply to each wait for more output, not to the whole.
    while ((more = read_more(30)) == 1) {
    }
    if (more < 0) die("the program did not end; it wrote:\n" + output_);
    close_fd(out_);
    struct rusage usage {};
    int st = 0;
    pid_t r;
    do {
        // wait4 gives the usage of this one child, where getrusage would add up all those reaped.
        r = ::wait4(pid_, &st, 0, &usage);
    } while (r < 0 && errno == EINTR);
    if (r < 0) die(std::string("wait4: ") + std::strerror(errno));
    // The system may reuse the number now, so the destructor must not signal it.
    pid_ = -1;
    // Death by a signal is reported as shells do: SIGKILL, 9, gives 137.
    exit_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return usage;
}

}  // namespace bench
