// tessarin-passwd's password read on a terminal that refuses to turn echo
// off, or on again: the read ends, and the operator is told which.
#include "passwd/password_read.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "refusing_terminal.hpp"
#include "support/forked_body.hpp"

namespace {

using test::refusal;

// In a child whose standard input is a new pseudo-terminal, with the
// password line typed already: 0 when the read failed with that error.
int read_on_a_refusing_terminal(refusal how, int nth, const std::string& said) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 10;
    const support::exit_status status = support::run_forked([&] {
        if (::dup2(slave, STDIN_FILENO) < 0) return 11;
        if (::write(master, "s3cret\n", 7) != 7) return 12;
        test::refusing_terminal refusing(how, nth);
        passwd::secret password;
        std::string error;
        const passwd::read_outcome got = passwd::read_password(password, error);
        if (got == passwd::read_outcome::terminal_failed && error == said) return 0;
        (void)!::write(STDERR_FILENO, error.data(), error.size());
        return 1;
    });
    ::close(slave);
    ::close(master);
    return status.exited() ? status.code() : -1;
}

TEST(PasswordRead, OnATerminalThatRefusesEchoSaysWhich) {
    struct {
        refusal how;
        int nth;
        const char* said;
    } cases[] = {
        {refusal::set_fails, 1, "echo could not be turned off on the terminal"},
        {refusal::set_ignored, 1, "echo could not be turned off on the terminal"},
        {refusal::get_fails, 2, "echo could not be turned off on the terminal"},
        // The first set turns echo off; the second would turn it on again.
        {refusal::set_fails, 2, "echo could not be turned on again on the terminal"},
        {refusal::set_ignored, 2, "echo could not be turned on again on the terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(test::refusal_name(c.how)) + " from call " +
                     std::to_string(c.nth));
        EXPECT_EQ(read_on_a_refusing_terminal(c.how, c.nth, c.said), 0);
    }
}

}  // namespace
