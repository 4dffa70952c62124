// tessarin-passwd [-o FILE] [--folder DIR] USER: makes a complete login
// settings file for Tessarin with USER, the hash of a password and the
// register's folder DIR (or the one FILE named), on standard output or in
// FILE. On a terminal the password is asked twice without echo; otherwise
// one line is read from standard input.
#include <optional>
#include <string>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "login/settings.hpp"
#include "passwd/password_read.hpp"
#include "passwd/settings_folder.hpp"
#include "passwd/settings_output.hpp"
#include "passwd/settings_text.hpp"
#include "programs/tessarin-passwd/command_line.hpp"
#include "storage/register_output.hpp"

namespace {

// Settings are no records: they never go into a register, by whatever
// name it is reached from here.
constexpr storage::register_scope anywhere = {.folder = std::nullopt, .names_anywhere = true};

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

// What can be known before the password is asked for: nobody types it for
// nothing. The exit status when it cannot be written, or none.
std::optional<int> refuse_before_password(const passwd::command_line& command,
                                          std::optional<std::string>& folder) {
    if (!login::valid_login_word(command.user)) {
        return fail("the user name must be one word of 1 to 19 characters, without blanks");
    }
    if (command.output && storage::register_file_at(*command.output, anywhere)) {
        front::complain(
            storage::status::refusal(storage::error_kind::register_file, *command.output), "");
        return front::exit_usage;
    }
    if (command.folder) {
        if (std::string fault = login::folder_fault(*command.folder); !fault.empty())
            return fail("--folder: " + fault);
    }
    std::string error;
    if (command.output && !passwd::output_possible(*command.output, error)) return fail(error);
    if (!passwd::folder_for(command.output, command.folder, folder, error)) return fail(error);
    return std::nullopt;
}

int make_settings(const passwd::command_line& command) {
    std::optional<std::string> folder;
    if (std::optional<int> refused = refuse_before_password(command, folder)) return *refused;
    std::string error;
    passwd::secret password;
    passwd::read_outcome got = passwd::read_password(password, error);
    if (got == passwd::read_outcome::terminal_failed) return fail(error);
    if (got != passwd::read_outcome::ok) return fail(refusal(got));
    if (!login::valid_login_word({password.text, password.length}))
        return fail(refusal(passwd::read_outcome::too_long));
    const std::string text = passwd::settings_text(command.user, password, folder);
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

int run(int argc, char** argv) {
    if (storage::refuse_streams_onto_register(front::program_name(), anywhere))
        return front::exit_usage;
    return answer(passwd::read_command_line(argc, argv));
}

}  // namespace

int main(int argc, char** argv) {
    front::start("tessarin-passwd", process::broken_pipe::ends_program);
    return front::with_memory_said("", [&] { return run(argc, argv); });
}
