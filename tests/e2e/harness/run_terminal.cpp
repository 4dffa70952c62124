// The terminal runner: a new pseudo-terminal set up as a terminal in line
// mode with echo, but without output processing, so that the screen holds
// exactly the program's bytes and the terminal's echo of the keys typed.
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run.hpp"
#include "support/failure.hpp"
#include "support/quote.hpp"

namespace e2e {
namespace {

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
    if (cfgetispeed(&before) != cfgetispeed(&after) ||
        cfgetospeed(&before) != cfgetospeed(&after)) {
        change += " speed changed;";
    }
    return change;
}

using support::clock;
using support::quoted;

class session {
  public:
    session(support::child_process& child, run_result& result) : child_(child), result_(result) {}

    bool show(const step& s);
    bool type(const step& s);
    bool quiet(const step& s);
    bool signal(const step& s);

  private:
    bool fail(const step& s, const std::string& why) {
        result_.failure = "line " + std::to_string(s.line) + ": " + why;
        return false;
    }

    support::child_process& child_;
    run_result& result_;
    std::size_t cursor_ = 0;  // how much of the screen earlier steps have shown
};

bool session::show(const step& s) {
    const std::string& screen = child_.output();
    const clock::time_point deadline = support::deadline_after(support::hang_limit);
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
        if (!child_.output_open())
            return fail(s, "the program ended before the screen showed all of it");
        if (child_.pump(deadline) == support::child_process::pumped::deadline) {
            return fail(s, "still waiting for " + quoted(s.bytes.substr(n)) + " after " +
                               std::to_string(support::hang_limit.count()) + " s");
        }
    }
}

bool session::type(const step& s) {
    child_.send(s.bytes);
    return true;
}

// Nothing may reach the screen for a while: the program must be waiting.
bool session::quiet(const step& s) {
    const std::size_t had = child_.output().size();
    const clock::time_point until = support::deadline_after(std::chrono::milliseconds(s.ms));
    while (clock::now() < until && child_.output_open()) (void)child_.pump(until);
    if (child_.output().size() != had) {
        return fail(s,
                    "the program went on without waiting: " + quoted(child_.output().substr(had)));
    }
    if (!child_.output_open()) return fail(s, "the program ended instead of waiting");
    return true;
}

// As a key like Ctrl-C sends its signal: to the foreground job, whichever
// process group that is.
bool session::signal(const step& s) {
    pid_t group = ::tcgetpgrp(child_.terminal());
    if (group <= 0)
        return fail(s, std::string("no foreground job to signal: ") + std::strerror(errno));
    if (::kill(-group, s.sig) < 0) return fail(s, std::string("kill: ") + std::strerror(errno));
    return true;
}

std::string read_mode(int terminal, struct termios& mode) {
    if (::tcgetattr(terminal, &mode) == 0) return {};
    return std::string("tcgetattr: ") + std::strerror(errno);
}

// The mode the terminal starts in, as the kernel keeps it. Read from a
// terminal of its own made the same way: the program's own terminal may be
// changed already by the time the harness could read it (a password prompt
// turns echo off at once).
std::string starting_mode(const support::terminal_options& options, struct termios& mode) {
    struct termios wanted = options.mode;
    struct winsize size = options.size;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, &wanted, &size) < 0)
        return std::string("openpty: ") + std::strerror(errno);
    std::string failure = read_mode(slave, mode);
    ::close(slave);
    ::close(master);
    return failure;
}

void play(support::child_process& child, const std::vector<step>& steps, run_result& result) {
    session s(child, result);
    for (const step& st : steps) {
        bool ok = st.what == step::kind::show     ? s.show(st)
                  : st.what == step::kind::type   ? s.type(st)
                  : st.what == step::kind::signal ? s.signal(st)
                                                  : s.quiet(st);
        if (!ok) return;
    }
}

}  // namespace

run_result run_on_terminal(support::launch_options how, const std::vector<step>& steps) {
    run_result result;
    how.terminal = support::terminal_options{};
    try {
        struct termios before {};
        result.failure = starting_mode(*how.terminal, before);
        support::child_process child(how);
        if (result.failure.empty()) play(child, steps, result);
        // A case that went wrong is not waited out: what was shown is enough.
        if (!result.failure.empty()) {
            child.kill();
            result.killed = true;
        }
        const clock::time_point deadline = support::deadline_after(support::hang_limit);
        (void)child.read_to_end(deadline);
        result.status = child.wait_or_kill(deadline);
        if (result.status->killed_at_deadline && result.failure.empty()) {
            result.killed = true;
            result.failure = "the program was still running after " +
                             std::to_string(support::hang_limit.count()) + " s and was killed";
        }
        result.screen = child.output();
        result.errors = child.errors();
        struct termios after {};
        std::string unreadable = read_mode(child.terminal(), after);
        result.mode_change = unreadable.empty()
                                 ? mode_change(before, after)
                                 : "the mode cannot be read after the run: " + unreadable;
    } catch (const support::failure& f) {
        result.failure = f.what();
    }
    return result;
}

}  // namespace e2e
