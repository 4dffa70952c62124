// Each signal that ends a program from outside, sent while the terminal is
// in a mode of the program's (no echo at the password prompt, one key at
// the key wait), on a pseudo-terminal with no shell to tidy up after it:
// the program ends by that signal and the terminal has its own mode back.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/program_texts.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"
#include "support/signal_kinds.hpp"

namespace {

using support::named_signal;

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

// What the terminal's mode says about echo, lines and keys.
std::string mode_text(const struct termios& mode) {
    std::string text;
    text += (mode.c_lflag & ECHO) != 0 ? "echo" : "-echo";
    text += (mode.c_lflag & ICANON) != 0 ? " icanon" : " -icanon";
    text += (mode.c_lflag & ISIG) != 0 ? " isig" : " -isig";
    text += " min " + std::to_string(mode.c_cc[VMIN]) + " time " + std::to_string(mode.c_cc[VTIME]);
    return text;
}

enum class wait_point { tessarin_password, passwd_password, key_wait };

struct signal_case {
    wait_point at;
    named_signal sig;
};

std::string case_name(const signal_case& c) {
    switch (c.at) {
        case wait_point::tessarin_password:
            return "TessarinPassword_" + c.sig.name;
        case wait_point::passwd_password:
            return "PasswdPassword_" + c.sig.name;
        case wait_point::key_wait:
            return "KeyWait_" + c.sig.name;
    }
    return "?";
}

void PrintTo(const signal_case& c, std::ostream* os) {
    *os << case_name(c);
}

std::vector<signal_case> cases() {
    std::vector<signal_case> all;
    for (const named_signal& s : support::every_ending_signal()) {
        all.push_back({wait_point::tessarin_password, s});
        all.push_back({wait_point::passwd_password, s});
    }
    for (const named_signal& s : support::one_ending_signal_of_each_kind()) {
        all.push_back({wait_point::key_wait, s});
    }
    return all;
}

class SignalInATerminalMode : public ::testing::TestWithParam<signal_case> {};

TEST_P(SignalInATerminalMode, EndsTheProgramAndGivesTheTerminalItsModeBack) {
    const signal_case& c = GetParam();
    support::scratch_folder folder("ending-signal");
    support::launch_options options{.folder = folder.path(),
                                    .env = {{"TESSARIN_CONFIG", login().path()}},
                                    .terminal = support::terminal_options{}};
    if (c.at == wait_point::passwd_password) {
        options.argv = {TESSARIN_PASSWD, "-o", "new.conf", "clerk"};
    } else {
        options.argv = {TESSARIN_PROGRAM};
    }
    support::child_process program(options);
    const auto deadline = support::deadline_after(support::hang_limit);
    // Each prompt shows only once the terminal is in the program's mode.
    if (c.at == wait_point::passwd_password) {
        program.read_until("Password: ", 0, deadline);
    } else {
        program.read_until("please enter the username:", 0, deadline);
        program.send(login().who().user + "\n");
        std::size_t at = program.read_until("please enter the password: ", 0, deadline);
        if (c.at == wait_point::key_wait) {
            program.send(login().who().password + "\n9\n");
            program.read_until(texts::invalid, at, deadline);
        }
    }
    struct termios during {};
    ASSERT_EQ(::tcgetattr(program.terminal(), &during), 0);
    EXPECT_EQ(during.c_lflag & ECHO, 0U) << "the program's mode was not set: " << mode_text(during);
    program.signal(c.sig.number);
    const support::exit_status status = program.wait_or_kill(deadline);
    EXPECT_TRUE(status.ended_by(c.sig.number)) << status.describe();
    struct termios after {};
    ASSERT_EQ(::tcgetattr(program.terminal(), &after), 0);
    EXPECT_EQ(mode_text(after), mode_text(support::line_mode()));
    EXPECT_FALSE(folder.exists("new.conf"));
    EXPECT_EQ(folder.snapshot().size(), 0U) << support::describe(folder.snapshot());
}

INSTANTIATE_TEST_SUITE_P(EverySignal, SignalInATerminalMode, ::testing::ValuesIn(cases()),
                         [](const auto& test) { return case_name(test.param); });

}  // namespace
