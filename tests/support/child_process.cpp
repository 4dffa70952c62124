/*
 * Starts a program behind pipes or a pseudo-terminal, then feeds, reads and reaps it with polling
 * loops. The constructor makes the descriptors, forks and returns once exec is known to have
 * worked; a failed start is reaped and thrown. From there pump() moves the bytes, and waiting for
 * a text, reading to the end and finishing are built on it. With job control the direct child is a
 * session leader and the program is its child, so the program's pid, stops and wait status arrive
 * as text lines on a separate pipe.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "child_setup.hpp"
#include "failure.hpp"
#include "quote.hpp"

namespace support {
namespace {

// A child that stops reading must not kill the test with SIGPIPE.
void ignore_sigpipe() {
    // The static initialiser runs once per process. An ignored signal stays ignored across exec,
    // which is one reason default_signals() runs in the child.
    static const bool once = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)once;
}

// The flag belongs to the open file description, so every duplicate of fd, the child's dup2 copies
// included, becomes non-blocking too.
void set_nonblocking(int fd) {
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) fail_errno("fcntl");
}

unique_fd duplicate(int fd) {
    unique_fd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy.is_open()) fail_errno("dup");
    return copy;
}

// A pipe holding all of input, closed at its end: the read side is left.
unique_fd filled_pipe(std::string_view input) {
    pipe_ends p = make_pipe();
    int capacity = ::fcntl(p.write.get(), F_GETPIPE_SZ);
    // Nobody reads yet, so input beyond the capacity would block the write for good. F_SETPIPE_SZ
    // returns the size really set: for 100000 bytes Linux rounds up to 131072.
    if (capacity >= 0 && input.size() > static_cast<std::size_t>(capacity)) {
        capacity = ::fcntl(p.write.get(), F_SETPIPE_SZ, static_cast<int>(input.size()));
    }
    // A negative capacity means that asking for the size or raising it failed, for instance above
    // the limit for unprivileged users.
    if (capacity < 0 || input.size() > static_cast<std::size_t>(capacity)) {
        fail("the input (" + std::to_string(input.size()) + " bytes) is larger than a pipe holds");
    }
    write_all(p.write.get(), input);
    return std::move(p.read);
}

// Fills a pipe until it has no room, whether or not its end was left
// non-blocking: the number of bytes put in.
std::size_t fill_to_capacity(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) fail_errno("fcntl");
    const std::string block(4096, pipe_filler);
    std::size_t put = 0;
    for (;;) {
        // 4096 is PIPE_BUF on Linux, so a block goes in whole or not at all: an empty pipe of
        // 65536 bytes takes 16 blocks, then says EAGAIN.
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n > 0) {
            put += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        fail_errno("filling the output pipe");
    }
    // The program must find the blocking mode its options chose, not the one needed for filling.
    if (::fcntl(fd, F_SETFL, flags) < 0) fail_errno("fcntl");
    return put;
}

// Reads what is there; false at the end (a terminal whose other side is
// closed says EIO, a pipe says 0).
bool take_in(int fd, std::string& into) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means nothing to read for now, so the descriptor stays open; every other error
        // counts as the end.
        return n < 0 && errno == EAGAIN;
    }
}

// Rounds up, so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout. A past deadline
// gives 0, as a negative timeout would make poll wait for ever. The cap of 1000 means callers must
// loop and check the deadline themselves.
int ms_until(clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
}

// Waits for the exec report: nothing before it closes means the program runs.
void check_started(int exec_report, const std::string& program) {
    // The write end closes at a successful exec, which reads as 0 bytes; a failed start writes its
    // errno first. This works only once the parent has closed its own copy of the write end.
    pollfd p{exec_report, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, static_cast<int>(hang_limit.count() * 1000));
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        fail(program + " did not start within " + std::to_string(hang_limit.count()) + " s");
    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(exec_report, &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    if (n > 0) fail("cannot start " + program + ": " + std::strerror(child_errno));
}

}  // namespace

struct termios line_mode() {
    struct termios t {};
    // The Enter key sends \r; this turns it into the \n that ends a line.
    t.c_iflag = ICRNL;
    t.c_oflag = 0;  // no \r before \n: the screen is byte for byte the output
    t.c_cflag = CS8 | CREAD | CLOCAL;
    // Control characters are not echoed as ^X, so a Ctrl-C leaves no trace.
    t.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    t.c_cc[VINTR] = 0x03;
    t.c_cc[VQUIT] = 0x1c;
    t.c_cc[VERASE] = 0x7f;
    t.c_cc[VKILL] = 0x15;
    t.c_cc[VEOF] = 0x04;
    t.c_cc[VSUSP] = 0x1a;
    // These two count once a program turns ICANON off: a read then returns as soon as one byte is
    // there, with no timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

bool exit_status::exited() const {
    return WIFEXITED(wait_status);
}
int exit_status::code() const {
    return WEXITSTATUS(wait_status);
}
bool exit_status::signalled() const {
    return WIFSIGNALED(wait_status);
}
int exit_status::signal() const {
    return WTERMSIG(wait_status);
}

std::string exit_status::describe() const {
    std::string how;
    // Checked first, because the wait status of such a child tells only of the kill that followed
    // the stop.
    if (stopped_by != 0) {
        how = "stopped by signal " + std::to_string(stopped_by) + " (" + strsignal(stopped_by) +
              "), then killed";
    } else if (exited()) {
        how = "exit " + std::to_string(code());
    } else if (signalled()) {
        how = "signal " + std::to_string(signal()) + " (" + strsignal(signal()) + ")";
    } else {
        how = "wait status " + std::to_string(wait_status);
    }
    return killed_at_deadline ? how + ", killed at the time limit: it hung" : how;
}

child_process::child_process(const launch_options& options) {
    ignore_sigpipe();
    // Built before the fork because it allocates memory; the child may make only async-signal-safe
    // calls.
    const exec_plan plan(options);
    pipe_ends exec_report = make_pipe();
    pipe_ends err = make_pipe();
    pipe_ends in, out, job;
    unique_fd slave;
    if (options.terminal) {
        struct termios mode = options.terminal->mode;
        struct winsize size = options.terminal->size;
        int m = -1, s = -1;
        if (::openpty(&m, &s, nullptr, &mode, &size) < 0) fail_errno("openpty");
        master_ = unique_fd(m);
        slave = unique_fd(s);
        if (::fcntl(m, F_SETFD, FD_CLOEXEC) < 0 || ::fcntl(s, F_SETFD, FD_CLOEXEC) < 0)
            fail_errno("fcntl");
        if (options.terminal->job_control) job = make_pipe();
    } else {
        if (options.whole_input) {
            in.read = filled_pipe(*options.whole_input);
        } else {
            in = make_pipe();
        }
        if (!options.output_file) out = make_pipe();
        if (options.nonblocking_input) set_nonblocking(in.read.get());
        if (options.nonblocking_output && out.write.is_open()) set_nonblocking(out.write.get());
        // The size is set before the filling below, since a pipe enlarged afterwards would have
        // room again.
        if (options.output_pipe_size && out.write.is_open() &&
            ::fcntl(out.write.get(), F_SETPIPE_SZ, *options.output_pipe_size) < 0)
            fail_errno("F_SETPIPE_SZ");
        if (options.full_output_pipe && out.write.is_open())
            prefilled_ = fill_to_capacity(out.write.get());
    }
    const char* output_file = options.output_file ? options.output_file->c_str() : nullptr;

    pid_ = ::fork();
    if (pid_ < 0) fail_errno("fork");
    if (pid_ == 0) {
        // A session of its own: through pipes it has no controlling
        // terminal, and the developer's terminal is never touched.
        (void)::setsid();
        bool ok;
        if (slave.is_open()) {
            // TIOCSCTTY works only for a session leader without a controlling terminal, hence
            // after setsid().
            ok = (!options.terminal->controlling || ::ioctl(slave.get(), TIOCSCTTY, 0) == 0) &&
                 ::dup2(slave.get(), STDIN_FILENO) >= 0 && ::dup2(slave.get(), STDOUT_FILENO) >= 0;
        } else {
            // Opened before become_program() changes folder and user, so a relative path starts
            // from the test's own folder.
            int screen = output_file != nullptr ? ::open(output_file, O_WRONLY | O_CLOEXEC)
                                                : out.write.get();
            ok = screen >= 0 && ::dup2(in.read.get(), STDIN_FILENO) >= 0 &&
                 ::dup2(screen, STDOUT_FILENO) >= 0;
        }
        ok = ok && ::dup2(err.write.get(), STDERR_FILENO) >= 0;
        // The && chains stop at the first failure, so errno is still that step's; check_started()
        // reads it like a failed exec.
        if (!ok) {
            int e = errno;
            (void)!::write(exec_report.write.get(), &e, sizeof e);
            ::_exit(127);
        }
        // Neither call returns: lead_job() ends in _exit in the leader and in exec or _exit in the
        // program.
        if (job.write.is_open()) plan.lead_job(exec_report.write.get(), job.write.get());
        plan.become_program(exec_report.write.get());
    }
    program_pid_ = pid_;
    program_ = plan.program();
    // The parent's copies of the child's ends must go, or the exec report and the outputs would
    // never reach their end and a write to a vanished reader would not fail.
    exec_report.write.reset();
    err.write.reset();
    out.write.reset();
    in.read.reset();
    job.write.reset();
    slave.reset();
    try {
        // A constructor that throws gets no destructor call, so the child has to be reaped here.
        check_started(exec_report.read.get(), plan.program());
    } catch (const failure&) {
        (void)wait_or_kill(deadline_after(hang_limit));
        throw;
    }
    err_fd_ = std::move(err.read);
    // Separate duplicates let pump() close either direction while master_ stays open for
    // terminal().
    if (master_.is_open()) {
        out_fd_ = duplicate(master_.get());
        in_ = duplicate(master_.get());
    } else {
        out_fd_ = std::move(out.read);
        in_ = std::move(in.write);
    }
    job_fd_ = std::move(job.read);
    // pump() must not block on one descriptor while another needs service. The child's ends are
    // separate file descriptions and keep their own mode.
    for (const unique_fd* fd : {&in_, &out_fd_, &err_fd_, &job_fd_}) {
        if (fd->is_open()) set_nonblocking(fd->get());
    }
    if (job_fd_.is_open()) {
        // The leader names the program first of all.
        const clock::time_point deadline = deadline_after(hang_limit);
        // The program can pass exec before the leader has written its pid, so a good start does
        // not yet mean the pid is known. A leader that dies closes the pipe, which also ends the
        // loop.
        while (program_pid_ == pid_ && job_fd_.is_open() && clock::now() < deadline) {
            pollfd p{job_fd_.get(), POLLIN, 0};
            if (::poll(&p, 1, ms_until(deadline)) > 0) take_job_reports();
        }
        if (program_pid_ == pid_) {
            (void)wait_or_kill(deadline_after(hang_limit));
            fail("the session leader did not start " + plan.program());
        }
    }
}

child_process::~child_process() {
    if (pid_ > 0 && !reaped_) {
        // Killed first, since wait_or_kill() alone would give a running child the whole hang_limit
        // to end by itself.
        kill();
        try {
            (void)wait_or_kill(deadline_after(hang_limit));
        } catch (const failure&) {
            // Nothing more can be done for it here.
        }
    }
}

void child_process::take_job_reports() {
    if (!job_fd_.is_open()) return;
    bool open = take_in(job_fd_.get(), job_text_);
    // A report is a letter, a space, a number and a newline: "S 20" records a stop by signal 20. A
    // line cut short by the read stays in job_text_ for the next call.
    for (std::size_t end; (end = job_text_.find('\n')) != std::string::npos;
         job_text_.erase(0, end + 1)) {
        char what = job_text_[0];
        long value = std::strtol(job_text_.c_str() + 2, nullptr, 10);
        if (what == 'P') program_pid_ = static_cast<pid_t>(value);
        if (what == 'S') job_events_.push_back({job_event::kind::stopped, static_cast<int>(value)});
        if (what == 'C') job_events_.push_back({job_event::kind::continued, 0});
        // This is the raw wait status, not an exit code: a program that exits with 3 gives "E
        // 768".
        if (what == 'E') program_wait_status_ = static_cast<int>(value);
    }
    if (!open) job_fd_.reset();
}

void child_process::send(std::string_view bytes) {
    pending_.append(bytes);
}

void child_process::close_output() {
    if (!master_.is_open()) out_fd_.reset();
}

void child_process::close_input() {
    close_when_sent_ = true;
    // With bytes still queued the pipe stays open, and pump() closes it once they are written. A
    // terminal's input is left open.
    if (pending_.empty() && !master_.is_open()) in_.reset();
}

child_process::pumped child_process::pump(clock::time_point deadline) {
    const std::size_t had = out_.size();
    const std::size_t events = job_events_.size();
    while (out_fd_.is_open() || err_fd_.is_open()) {
        if (in_.is_open() && pending_.empty() && close_when_sent_ && !master_.is_open())
            in_.reset();
        // Closed descriptors get no slot, so positions vary from round to round; -1 marks one that
        // is not polled.
        pollfd fds[4];
        nfds_t n = 0;
        int out_at = -1, err_at = -1, job_at = -1, in_at = -1;
        if (out_fd_.is_open()) out_at = static_cast<int>(n), fds[n++] = {out_fd_.get(), POLLIN, 0};
        if (err_fd_.is_open()) err_at = static_cast<int>(n), fds[n++] = {err_fd_.get(), POLLIN, 0};
        if (job_fd_.is_open()) job_at = static_cast<int>(n), fds[n++] = {job_fd_.get(), POLLIN, 0};
        // Polled only with bytes to write: a pipe with room is ready at once, and the loop would
        // spin.
        if (in_.is_open() && !pending_.empty())
            in_at = static_cast<int>(n), fds[n++] = {in_.get(), POLLOUT, 0};
        // Checked before polling, so a deadline already past takes in nothing, even if output is
        // waiting.
        if (clock::now() >= deadline) return pumped::deadline;
        int r = ::poll(fds, n, ms_until(deadline));
        if (r < 0 && errno != EINTR) fail_errno("poll");
        if (r <= 0) continue;
        // Any event will do, errors too: the write then fails and shows that the reader is gone. A
        // short write leaves the rest queued.
        if (in_at >= 0 && fds[in_at].revents != 0) {
            ssize_t w = ::write(in_.get(), pending_.data(), pending_.size());
            if (w > 0) {
                pending_.erase(0, static_cast<std::size_t>(w));
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // The child no longer reads its input (it ended or was killed).
                pending_.clear();
                in_.reset();
            }
        }
        if (job_at >= 0 && fds[job_at].revents != 0) take_job_reports();
        // A hang-up may come without POLLIN, and only the read tells the end from remaining bytes.
        if (err_at >= 0 && fds[err_at].revents != 0 && !take_in(err_fd_.get(), err_))
            err_fd_.reset();
        if (out_at >= 0 && fds[out_at].revents != 0 && !take_in(out_fd_.get(), out_))
            out_fd_.reset();
        // Output wins over a job event of the same round, and the next call counts events afresh.
        // Callers waiting for a stop must therefore look at job_events() after either result.
        // Standard error alone does not end the call.
        if (out_.size() > had) return pumped::output;
        if (job_events_.size() > events) return pumped::job_event;
    }
    return pumped::closed;
}

std::size_t child_process::read_until(std::string_view text, std::size_t from,
                                      clock::time_point deadline) {
    for (;;) {
        // Searches again from the same place each round, so a text split between two reads is
        // found. In "abc> " the text "> " gives 5, which as the next from skips this match.
        std::size_t at = out_.find(text, std::min(from, out_.size()));
        if (at != std::string::npos) return at + text.size();
        pumped p = pump(deadline);
        if (p == pumped::output || p == pumped::job_event) continue;
        std::string why = p == pumped::closed ? "ended its output" : "went past the time limit";
        fail(program_ + " " + why + " without writing " + quoted(text) + "; it wrote " +
             quoted(out_) + (err_.empty() ? "" : " and on standard error " + quoted(err_)));
    }
}

bool child_process::read_to_end(clock::time_point deadline) {
    pumped p;
    do {
        p = pump(deadline);
    } while (p == pumped::output || p == pumped::job_event);
    return p == pumped::closed;
}

void child_process::signal(int sig) const {
    // After reaping, the number may belong to another process, so nothing is sent.
    if (!reaped_ && ::kill(program_pid_, sig) < 0)
        fail_errno("kill " + std::to_string(program_pid_));
}

void child_process::kill() const {
    if (reaped_) return;
    (void)::kill(program_pid_, SIGKILL);
    // Killing the leader alone could leave the program running. Failures are ignored, as either
    // may have ended already.
    if (pid_ != program_pid_) (void)::kill(pid_, SIGKILL);
}

std::optional<exit_status> child_process::wait(clock::time_point deadline) {
    if (reaped_) return status_;
    for (;;) {
        int raw = 0;
        // WNOHANG keeps the deadline in force, and one attempt is made even if it has passed.
        pid_t r = ::wait4(pid_, &raw, WNOHANG, &usage_);
        if (r == pid_) {
            reaped_ = true;
            status_.wait_status = raw;
            break;
        }
        if (r < 0 && errno != EINTR) fail_errno("waitpid");
        if (clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The leader is gone: the rest of its report is in the pipe.
    for (int reads = 0; job_fd_.is_open() && reads < 1000; ++reads) take_job_reports();
    // The leader exits with 0 after reporting, whatever the program did, so the reported status
    // replaces its own. Without a report the leader's status stands.
    if (program_wait_status_) status_.wait_status = *program_wait_status_;
    return status_;
}

exit_status child_process::wait_or_kill(clock::time_point deadline) {
    if (std::optional<exit_status> s = wait(deadline)) return *s;
    kill();
    std::optional<exit_status> s = wait(deadline_after(hang_limit));
    if (!s) fail("pid " + std::to_string(pid_) + " did not end even after SIGKILL");
    // Set in status_, so that later calls of wait() return the mark too.
    status_.killed_at_deadline = true;
    return status_;
}

exit_status child_process::finish(clock::time_point deadline) {
    // Output is drained before the wait, because a child blocked on a full pipe would never exit.
    close_input();
    (void)read_to_end(deadline);
    return wait_or_kill(deadline);
}

run_result run(const launch_options& options, std::string_view input, clock::duration limit) {
    child_process child(options);
    child.send(input);
    run_result result;
    // The limit counts from here, after the start. The outputs are copied next because child is
    // destroyed on return.
    result.status = child.finish(deadline_after(limit));
    result.output = child.output();
    result.errors = child.errors();
    return result;
}

}  // namespace support
