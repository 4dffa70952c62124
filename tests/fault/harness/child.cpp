/*
 * Starts a program with its three standard streams on pipes and moves all the bytes from one
 * thread with poll, so a full pipe on one stream cannot hold up the others. send and close_input
 * mostly just record what is wanted; pump does the writing and reading, and wait collects the exit
 * status. run chains them: queue the input, pump until the outputs close or time runs out, then
 * reap and copy the results.
 */
#include "harness/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace harness {
namespace {

// The reset to -1 makes a second close harmless and is what pump tests to see which streams are
// still open.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : extra) {
            // Comparing through the equals sign keeps PATH from also replacing PATHEXT.
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// Reads what is there; false at end of file.
bool take_in(int fd, std::string& into) {
    // One successful read per call; what is left over makes the next poll report the descriptor
    // again.
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN only means nothing is there yet, so the stream stays open; zero or another error
        // ends it.
        return n < 0 && errno == EAGAIN;
    }
}

}  // namespace

child_process::child_process(const run_options& options) {
    // A child that stops reading must not kill the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // Close-on-exec drops the child's spare copies of the pipe ends. If it kept the write end of
    // its own input, it would never see end of file there. The dup2 copies do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) < 0 || ::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(err, O_CLOEXEC) < 0) {
        std::perror("pipe2");
        std::abort();
    }
    // Built before the fork, so the child has only system calls left to make. envp points into
    // env, which must stay unchanged until then.
    std::vector<std::string> env = environment_with(options.env);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = options.program;
    char* argv[] = {program.data(), nullptr};

    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // _exit leaves the test's own buffers and exit handlers alone. A relative program path is
        // resolved from the new folder.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
    if (pid_ < 0) {
        std::perror("fork");
        std::abort();
    }
    // Only the parent's ends become nonblocking: a large write then takes what fits instead of
    // stalling while output waits.
    for (int fd : {in_, out_fd_, err_fd_}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

child_process::~child_process() {
    if (pid_ > 0 && !reaped_) {
        kill();
        (void)wait(clock::now() + std::chrono::seconds(30));
    }
    close_fd(in_);
    close_fd(out_fd_);
    close_fd(err_fd_);
}

void child_process::send(std::string_view bytes) { pending_.append(bytes); }

void child_process::close_input() {
    close_when_sent_ = true;
    if (pending_.empty()) close_fd(in_);
}

child_process::pumped child_process::pump(clock::time_point deadline) {
    // Growth is measured on standard output alone; standard error is collected without ending the
    // call.
    std::size_t had = out_.size();
    while (out_fd_ >= 0 || err_fd_ >= 0) {
        if (in_ >= 0 && pending_.empty() && close_when_sent_) close_fd(in_);
        pollfd fds[3];
        nfds_t n = 0;
        // Closed streams get no slot, so positions shift from round to round; -1 means not polled.
        int out_at = -1, err_at = -1, in_at = -1;
        if (out_fd_ >= 0) out_at = static_cast<int>(n), fds[n++] = {out_fd_, POLLIN, 0};
        if (err_fd_ >= 0) err_at = static_cast<int>(n), fds[n++] = {err_fd_, POLLIN, 0};
        // Polled only with bytes to send, as an idle writable pipe would wake poll at once every
        // time.
        if (in_ >= 0 && !pending_.empty()) in_at = static_cast<int>(n), fds[n++] = {in_, POLLOUT, 0};
        clock::time_point now = clock::now();
        if (now >= deadline) return pumped::deadline;
        // Rounded up, so 0.3 ms left waits 1 ms rather than spinning on 0. The cap keeps the value
        // within int; a timeout just goes round again.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        int r = ::poll(fds, n, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (r < 0 && errno != EINTR) {
            std::perror("poll");
            std::abort();
        }
        if (r <= 0) continue;
        // Any event counts, so a closed reader also leads to the write, whose error is handled
        // below.
        if (in_at >= 0 && fds[in_at].revents != 0) {
            ssize_t w = ::write(in_, pending_.data(), pending_.size());
            if (w > 0) {
                pending_.erase(0, static_cast<std::size_t>(w));
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // The child no longer reads its input (it ended or was killed).
                pending_.clear();
                close_fd(in_);
            }
        }
        if (err_at >= 0 && fds[err_at].revents != 0 && !take_in(err_fd_, err_)) close_fd(err_fd_);
        if (out_at >= 0 && fds[out_at].revents != 0 && !take_in(out_fd_, out_)) close_fd(out_fd_);
        if (out_.size() > had) return pumped::output;
    }
    return pumped::closed;
}

void child_process::kill() {
    // After reaping, the number may belong to another process, so it is no longer signalled.
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

int child_process::wait(clock::time_point deadline) {
    // Later calls return the stored status, since a child can be reaped only once.
    if (pid_ <= 0 || reaped_) return status_;
    for (;;) {
        pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) {
            std::perror("waitpid");
            std::abort();
        }
        if (clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            // With no deadline left, the kill is sent once and the loop goes on until the child is
            // reaped.
            deadline = clock::time_point::max();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reaped_ = true;
    return status_;
}

bool run_result::clean_exit() const {
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string run_result::describe_end() const {
    // Tested first, or a hang would read as "killed by signal 9".
    if (timed_out) return "did not end by itself (killed at the time limit)";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "wait status " + std::to_string(status);
}

run_result run(const run_options& options, std::string_view input, std::chrono::seconds limit) {
    run_result result;
    clock::time_point deadline = clock::now() + limit;
    child_process child(options);
    child.send(input);
    child.close_input();
    child_process::pumped p;
    do {
        p = child.pump(deadline);
    } while (p == child_process::pumped::output);
    if (p == child_process::pumped::deadline) {
        result.timed_out = true;
        child.kill();
    }
    // The outputs may close before the program ends. With the default limit it has until 130
    // seconds after the start.
    result.status = child.wait(deadline + std::chrono::seconds(10));
    result.output = child.output();
    result.errors = child.errors();
    return result;
}

}  // namespace harness
