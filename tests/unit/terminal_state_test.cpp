// The terminal state on a pseudo-terminal of the test's own (not its
// controlling terminal): the mode set and given back exactly, and what a
// signal does while the state lives, with each disposition it may have had.
#include "console/terminal_state.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "refusing_terminal.hpp"
#include "support/forked_body.hpp"

namespace {

using console::terminal_mode;
using console::terminal_state;
using test::refusal;
using test::refusing_terminal;

bool same_mode(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class TerminalState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(::tcgetattr(slave_, &own_), 0);
        ASSERT_NE(own_.c_lflag & ECHO, 0u);
        ASSERT_NE(own_.c_lflag & ICANON, 0u);
    }
    void TearDown() override {
        ::close(slave_);
        ::close(master_);
    }
    struct termios now() const {
        struct termios mode {};
        EXPECT_EQ(::tcgetattr(slave_, &mode), 0);
        return mode;
    }

    int master_ = -1;
    int slave_ = -1;
    struct termios own_ {};
};

TEST_F(TerminalState, NoEchoKeepsLinesAndGivesTheModeBackExactly) {
    {
        terminal_state quiet(slave_, terminal_mode::no_echo);
        ASSERT_TRUE(quiet.active());
        EXPECT_EQ(now().c_lflag & ECHO, 0u);
        EXPECT_NE(now().c_lflag & ICANON, 0u);
    }
    EXPECT_TRUE(same_mode(now(), own_));
}

TEST_F(TerminalState, OneKeyTakesEachKeyAtOnce) {
    terminal_state keys(slave_, terminal_mode::one_key);
    ASSERT_TRUE(keys.active());
    struct termios mode = now();
    EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(mode.c_cc[VMIN], 1);
    EXPECT_EQ(mode.c_cc[VTIME], 0);
    EXPECT_TRUE(keys.restore());
    EXPECT_TRUE(same_mode(now(), own_));
    EXPECT_TRUE(keys.restore());  // a second call changes nothing
    EXPECT_TRUE(same_mode(now(), own_));
}

TEST_F(TerminalState, NothingChangesOnWhatIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    terminal_state none(ends[0], terminal_mode::no_echo);
    EXPECT_FALSE(none.active());
    EXPECT_TRUE(none.restore());
    ::close(ends[0]);
    ::close(ends[1]);
    terminal_state closed(-1, terminal_mode::one_key);
    EXPECT_FALSE(closed.active());
}

TEST_F(TerminalState, OnlyOneStateAtATime) {
    terminal_state first(slave_, terminal_mode::no_echo);
    ASSERT_TRUE(first.active());
    {
        terminal_state second(slave_, terminal_mode::one_key);
        EXPECT_FALSE(second.active());
    }
    // The refused second state did not undo the first.
    EXPECT_EQ(now().c_lflag & ECHO, 0u);
    EXPECT_NE(now().c_lflag & ICANON, 0u);
}

TEST_F(TerminalState, DispositionsAreThoseOfBeforeAfterwards) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        terminal_state quiet(slave_, terminal_mode::no_echo);
        struct sigaction during {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(TerminalState, AnIgnoredSignalStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        terminal_state quiet(slave_, terminal_mode::no_echo);
        ASSERT_TRUE(quiet.active());
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(now().c_lflag & ECHO, 0u);  // nothing happened
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGHUP, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// Refused from the start: no state, the terminal in its own mode, and no
// handler of the state's left behind.
TEST_F(TerminalState, ARefusedChangeLeavesTheModeAndTheDispositionsAsTheyWere) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    for (refusal how : {refusal::set_fails, refusal::set_ignored, refusal::get_fails}) {
        for (terminal_mode mode : {terminal_mode::no_echo, terminal_mode::one_key}) {
            SCOPED_TRACE(std::string(test::refusal_name(how)) +
                         (mode == terminal_mode::one_key ? ", one key" : ", no echo"));
            {
                // The first read of the mode is the terminal's own; the
                // second reads the change back.
                refusing_terminal refusing(how, how == refusal::get_fails ? 2 : 1);
                terminal_state state(slave_, mode);
                EXPECT_FALSE(state.active());
                EXPECT_TRUE(state.restore());
            }
            EXPECT_TRUE(same_mode(now(), own_));
            struct sigaction after {};
            ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
            EXPECT_EQ(after.sa_handler, before.sa_handler);
            // Refused, it holds no place: a state can be had afterwards.
            terminal_state again(slave_, mode);
            EXPECT_TRUE(again.active());
        }
    }
}

// Refused on the way back: restore says so, and the handlers are gone all
// the same.
TEST_F(TerminalState, AModeThatCannotBeGivenBackIsSaid) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    for (refusal how : {refusal::set_fails, refusal::set_ignored, refusal::get_fails}) {
        SCOPED_TRACE(test::refusal_name(how));
        {
            // The state's own set is the first, and its two reads of the mode.
            refusing_terminal refusing(how, how == refusal::get_fails ? 3 : 2);
            terminal_state quiet(slave_, terminal_mode::no_echo);
            ASSERT_TRUE(quiet.active());
            EXPECT_FALSE(quiet.restore());
            EXPECT_TRUE(quiet.restore());  // nothing more to give back
        }
        struct sigaction after {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &own_), 0);
    }
}

// A handler of the program's own, in force before the state: it runs with
// the terminal in its own mode, and afterwards the state goes on.
int own_handler_calls = 0;
tcflag_t echo_seen_by_own_handler = 0;
int terminal_for_own_handler = -1;

extern "C" void own_handler(int) {
    ++own_handler_calls;
    struct termios mode;
    if (::tcgetattr(terminal_for_own_handler, &mode) == 0)
        echo_seen_by_own_handler = mode.c_lflag & ECHO;
}

TEST_F(TerminalState, AHandlerOfBeforeRunsWithTheModeGivenBackAndTheStateGoesOn) {
    struct sigaction mine {};
    mine.sa_handler = own_handler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &mine, &before), 0);
    own_handler_calls = 0;
    terminal_for_own_handler = slave_;
    {
        terminal_state quiet(slave_, terminal_mode::no_echo);
        ASSERT_TRUE(quiet.active());
        for (int round = 1; round <= 2; ++round) {
            echo_seen_by_own_handler = 0;
            ASSERT_EQ(::raise(SIGINT), 0);
            EXPECT_EQ(own_handler_calls, round);
            EXPECT_NE(echo_seen_by_own_handler, 0u);
            EXPECT_EQ(now().c_lflag & ECHO, 0u);
        }
    }
    EXPECT_TRUE(same_mode(now(), own_));
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGINT, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, own_handler);
}

// In a child, so that the signal can end it: it must end by that very
// signal, with the terminal in its own mode.
TEST_F(TerminalState, AFatalSignalEndsTheProcessWithTheModeGivenBack) {
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        support::exit_status status = support::run_forked([&] {
            struct rlimit no_core = {0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT leaves no core file
            terminal_state keys(slave_, terminal_mode::one_key);
            if (!keys.active()) return 3;
            ::raise(sig);
            return 4;  // not reached when the signal ends the child
        });
        EXPECT_TRUE(status.ended_by(sig)) << strsignal(sig) << ": " << status.describe();
        EXPECT_TRUE(same_mode(now(), own_)) << strsignal(sig);
    }
}

}  // namespace
