#include "child_setup.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

extern char** environ;

namespace support {
namespace {

bool is_ours(const std::string& entry, const launch_options& options) {
    if (entry.starts_with("TESSARIN_")) return true;
    for (const auto& [name, value] : options.env) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            return true;
        }
    }
    return false;
}

// The child changes folder before it starts the program: a path is taken
// from the test's own folder.
std::string absolute(const std::string& path) {
    std::unique_ptr<char, void (*)(void*)> full(::realpath(path.c_str(), nullptr), std::free);
    return full ? std::string(full.get()) : path;
}

// Only async-signal-safe calls from here on: the child of a fork.

void report_errno(int exec_report) {
    int e = errno;
    (void)!::write(exec_report, &e, sizeof e);
}

// Every descriptor but the standard three closes at exec.
void close_others_at_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd < 65536; ++fd) (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void write_report(int fd, char what, long value) {
    char line[32];
    char digits[24];
    int n = 0;
    unsigned long v = value < 0 ? 0UL : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int at = 0;
    line[at++] = what;
    line[at++] = ' ';
    while (n > 0) line[at++] = digits[--n];
    line[at++] = '\n';
    (void)!::write(fd, line, static_cast<std::size_t>(at));
}

}  // namespace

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

// A coverage build writes its counts beside the objects, where a program
// run as another user may not write: such a program writes them under a
// folder of its own, which the coverage report reads too.
void exec_plan::add_coverage_folder(uid_t uid) {
    const char* folder = std::getenv("TESSARIN_COVERAGE_OTHER_USERS");
    if (folder == nullptr || *folder == '\0') return;
    env_.push_back("GCOV_PREFIX=" + std::string(folder) + "/uid-" + std::to_string(uid));
}

exec_plan::exec_plan(const launch_options& options)
    : folder_(options.folder),
      umask_(options.umask),
      uid_(options.uid),
      gid_(options.gid),
      file_size_limit_(options.file_size_limit),
      closed_(options.closed) {
    if (options.argv.empty()) throw failure("no program to start");
    args_ = options.argv;
    args_.front() = absolute(args_.front());
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) {
        if (!is_ours(*e, options)) env_.push_back(*e);
    }
    for (const auto& [name, value] : options.env) env_.push_back(name + "=" + value);
    if (options.uid) add_coverage_folder(*options.uid);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

void exec_plan::become_program(int exec_report) const {
    default_signals();
    ::umask(umask_);
    close_others_at_exec();
    // Opened while still the test's user: another user may not be allowed
    // to pass through the folders above the build (a clone in a private
    // folder), though the program itself may run as anyone.
    int program = -1;
    if (uid_ || gid_) program = ::open(argv_[0], O_RDONLY | O_CLOEXEC);
    bool ok = !(uid_ || gid_) || program >= 0;
    // The soft limit alone: the kernel holds the program to it all the
    // same, and a coverage build can still write its counts at exit.
    if (ok && file_size_limit_) {
        struct rlimit limit {};
        ok = ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
        limit.rlim_cur = *file_size_limit_;
        ok = ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (ok && gid_) ok = ::setgroups(1, &*gid_) == 0 && ::setgid(*gid_) == 0;
    if (ok && uid_) ok = ::setuid(*uid_) == 0;
    if (ok && !folder_.empty()) ok = ::chdir(folder_.c_str()) == 0;
    for (int fd : closed_) {
        if (ok) (void)::close(fd);
    }
    if (ok && program >= 0) ::fexecve(program, argv_.data(), envp_.data());
    if (ok && program < 0) ::execve(argv_[0], argv_.data(), envp_.data());
    report_errno(exec_report);
    ::_exit(127);
}

void exec_plan::lead_job(int exec_report, int job_report) const {
    default_signals();
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) < 0) {
        report_errno(exec_report);
        ::_exit(127);
    }
    pid_t program = ::fork();
    if (program < 0) {
        report_errno(exec_report);
        ::_exit(127);
    }
    if (program == 0) {
        ::close(job_report);
        ::close(ready[1]);
        (void)::setpgid(0, 0);
        // Waits until it is the foreground job, so that it never reads the
        // terminal from the background.
        char c;
        while (::read(ready[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        become_program(exec_report);
    }
    ::close(exec_report);
    (void)::setpgid(program, program);
    (void)::tcsetpgrp(STDIN_FILENO, program);
    ::close(ready[0]);
    ::close(ready[1]);
    write_report(job_report, 'P', program);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(program, &status, WUNTRACED | WCONTINUED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) ::_exit(126);
        if (WIFSTOPPED(status)) {
            write_report(job_report, 'S', WSTOPSIG(status));
        } else if (WIFCONTINUED(status)) {
            write_report(job_report, 'C', 0);
        } else {
            write_report(job_report, 'E', status);
            ::_exit(0);
        }
    }
}

}  // namespace support
