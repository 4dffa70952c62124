// The terminal runner: a new pseudo-terminal set up as a terminal in line
// mode with echo, but without output processing, so that the screen holds
// exactly the program's bytes and the terminal's echo of the keys typed.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bytes.hpp"
#include "child.hpp"
#include "fd.hpp"
#include "run.hpp"
#include "streams.hpp"

namespace e2e {
namespace {

struct termios line_mode() {
    struct termios t {};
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
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

std::string flags_change(const char* field, tcflag_t before, tcflag_t after) {
    if (before == after) return {};
    char text[96];
    std::snprintf(text, sizeof text, " %s %#o -> %#o;", field, before, after);
    return text;
}

std::string mode_change(const struct termios& before, const struct termios& after) {
    std::string change = flags_change("c_iflag", before.c_iflag, after.c_iflag) +
                         flags_change("c_oflag", before.c_oflag, after.c_oflag) +
                         flags_change("c_cflag", before.c_cflag, after.c_cflag) +
                         flags_change("c_lflag", before.c_lflag, after.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] != after.c_cc[i]) change += " c_cc[" + std::to_string(i) + "] changed;";
    }
    if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after)) {
        change += " speed changed;";
    }
    return change;
}

class session {
public:
    session(int master, int errors, run_result& result)
        : master_(master), result_(result), sources_{{master, &result.screen}, {errors, &result.errors}} {}

    bool show(const step& s);
    bool type(const step& s);
    bool quiet(const step& s);
    bool signal(const step& s);
    std::vector<source>& sources() { return sources_; }

private:
    bool fail(const step& s, const std::string& why) {
        result_.failure = "line " + std::to_string(s.line) + ": " + why;
        return false;
    }
    bool screen_open() const { return sources_[0].open; }

    int master_;
    run_result& result_;
    std::vector<source> sources_;
    std::size_t cursor_ = 0;  // how much of the screen earlier steps have shown
};

bool session::show(const step& s) {
    const std::string& screen = result_.screen;
    auto deadline = clock_type::now() + safety_limit;
    for (;;) {
        std::size_t have = screen.size() - cursor_;
        std::size_t n = std::min(have, s.bytes.size());
        if (screen.compare(cursor_, n, s.bytes, 0, n) != 0) {
            return fail(s, "the screen went on differently");
        }
        if (have >= s.bytes.size()) {
            cursor_ += s.bytes.size();
            return true;
        }
        if (!screen_open()) return fail(s, "the program ended before the screen showed all of it");
        if (clock_type::now() >= deadline) {
            return fail(s, "still waiting for " + quoted(s.bytes.substr(n)) + " after " +
                               std::to_string(safety_limit.count()) + " s");
        }
        pump(sources_, deadline);
    }
}

bool session::type(const step& s) {
    if (!write_all(master_, s.bytes)) {
        return fail(s, std::string("typing failed: ") + std::strerror(errno));
    }
    return true;
}

// Nothing may reach the screen for a while: the program must be waiting.
bool session::quiet(const step& s) {
    std::size_t had = result_.screen.size();
    auto until = clock_type::now() + std::chrono::milliseconds(s.ms);
    while (clock_type::now() < until && screen_open()) pump(sources_, until);
    if (result_.screen.size() != had) {
        return fail(s, "the program went on without waiting: " + quoted(result_.screen.substr(had)));
    }
    if (!screen_open()) return fail(s, "the program ended instead of waiting");
    return true;
}

// As a key like Ctrl-C sends its signal: to the foreground job, whichever
// process group that is.
bool session::signal(const step& s) {
    pid_t group = ::tcgetpgrp(master_);
    if (group <= 0) return fail(s, std::string("no foreground job to signal: ") + std::strerror(errno));
    if (::kill(-group, s.sig) < 0) return fail(s, std::string("kill: ") + std::strerror(errno));
    return true;
}

}  // namespace

run_result run_on_terminal(const command& cmd, const std::vector<step>& steps) {
    run_result result;
    pipe_ends err;
    if (!make_pipe(err)) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    struct termios mode = line_mode();
    struct winsize size = {24, 80, 0, 0};
    exec_plan plan(cmd.argv, cmd.dir, cmd.ignored);
    int master_fd = -1;
    pid_t pid = ::forkpty(&master_fd, nullptr, &mode, &size);
    if (pid < 0) {
        result.failure = std::string("forkpty: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        if (::dup2(err.write.get(), STDERR_FILENO) < 0) ::_exit(127);
        plan.run();
    }
    fd master(master_fd);
    (void)::fcntl(master.get(), F_SETFD, FD_CLOEXEC);
    err.write.reset();
    struct termios before {};
    if (::tcgetattr(master.get(), &before) < 0) {
        result.failure = std::string("tcgetattr: ") + std::strerror(errno);
    }
    session s(master.get(), err.read.get(), result);
    for (const step& st : steps) {
        if (!result.failure.empty()) break;
        bool ok = st.what == step::kind::show     ? s.show(st)
                  : st.what == step::kind::type   ? s.type(st)
                  : st.what == step::kind::signal ? s.signal(st)
                                                  : s.quiet(st);
        if (!ok) break;
    }
    // A case that went wrong is not waited out: what was shown is enough.
    if (!result.failure.empty()) result.killed = ::kill(pid, SIGKILL) == 0;
    finish(pid, s.sources(), result);
    struct termios after {};
    if (::tcgetattr(master.get(), &after) < 0) {
        result.mode_change = std::string("the mode cannot be read after the run: ") + std::strerror(errno);
    } else {
        result.mode_change = mode_change(before, after);
    }
    return result;
}

}  // namespace e2e
