// tessarin-passwd [-o FILE] USER: makes a complete login settings file for
// Tessarin with USER and the hash of a password, on standard output or in
// FILE. On a terminal the password is asked twice without echo; otherwise
// one line is read from standard input.
#include <string>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "login/settings.hpp"
#include "passwd/password_read.hpp"
#include "passwd/settings_output.hpp"
#include "passwd/settings_text.hpp"
#include "programs/tessarin-passwd/command_line.hpp"

namespace {

int fail(const std::string& message) {
    front::complain(message);
    return front::exit_failed;
}

// Why no usable password was read, for the operator.
const char* refusal(passwd::read_outcome outcome) {
    switch (outcome) {
        case passwd::read_outcome::nothing_read:
            return "no password read";
        case passwd::read_outcome::differ:
            return "the two passwords differ";
        default:
            return "the password must be one word of 1 to 19 characters, without blanks";
    }
}

int make_settings(const passwd::command_line& command) {
    if (!login::valid_login_word(command.user)) {
        return fail("the user name must be one word of 1 to 19 characters, without blanks");
    }
    std::string error;
    if (command.output && !passwd::output_possible(*command.output, error)) return fail(error);
    passwd::secret password;
    passwd::read_outcome got = passwd::read_password(password, error);
    if (got == passwd::read_outcome::terminal_failed) return fail(error);
    if (got != passwd::read_outcome::ok) return fail(refusal(got));
    if (!login::valid_login_word({password.text, password.length}))
        return fail(refusal(passwd::read_outcome::too_long));
    const std::string text = passwd::settings_text(command.user, password);
    if (text.empty()) return fail("the password could not be hashed");
    if (!command.output) return front::tell(text) ? front::exit_done : front::exit_failed;
    std::string notice;
    if (!passwd::replace_file(*command.output, text, error, notice)) return fail(error);
    if (!notice.empty()) front::complain(notice);
    return front::exit_done;
}

int answer(const passwd::command_line& command) {
    switch (command.what) {
        case passwd::command_line::action::help:
            return front::tell(passwd::help_text) ? front::exit_done : front::exit_failed;
        case passwd::command_line::action::version:
            return front::tell(front::version_text()) ? front::exit_done : front::exit_failed;
        case passwd::command_line::action::usage_error:
            return front::usage_error(command.error);
        case passwd::command_line::action::make_settings:
            break;
    }
    return make_settings(command);
}

}  // namespace

int main(int argc, char** argv) {
    front::start("tessarin-passwd", process::broken_pipe::ends_program);
    return front::with_memory_said("",
                                   [&] { return answer(passwd::read_command_line(argc, argv)); });
}
