// tessarin-passwd [-o FILE] [--folder DIR] USER: makes a complete login
// settings file for Tessarin with USER, the hash of a password and the
// register's folder DIR (or the one FILE named), on standard output or in
// FILE. On a terminal the password is asked twice without echo; otherwise
// one line is read from standard input.
#include <crypt.h>
#include <string.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "login/settings.hpp"
#include "process/start_program.hpp"
#include "programs/tessarin-passwd/command_line.hpp"
#include "programs/tessarin-passwd/password_read.hpp"
#include "programs/tessarin-passwd/settings_folder.hpp"
#include "programs/tessarin-passwd/settings_output.hpp"
#include "storage/register_output.hpp"
#include "storage/write_in_full.hpp"

namespace {

constexpr int failed = 1;
constexpr int misused = 2;

bool write_out(int fd, std::string_view text) {
    return storage::write_to_screen(fd, text) == 0;
}

int fail(const std::string& message) {
    // Standard error is the last word: what it cannot take is lost.
    (void)write_out(STDERR_FILENO, "tessarin-passwd: " + message + "\n");
    return failed;
}

int usage_error(const std::string& message) {
    (void)write_out(STDERR_FILENO, "tessarin-passwd: " + message + "\n" + passwd::usage_text);
    return misused;
}

int print(const char* text) {
    if (!write_out(STDOUT_FILENO, text)) return fail("standard output could not be written");
    return 0;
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

struct wiped_crypt_data {
    struct crypt_data data;
    wiped_crypt_data() { std::memset(&data, 0, sizeof data); }
    ~wiped_crypt_data() { explicit_bzero(&data, sizeof data); }
    wiped_crypt_data(const wiped_crypt_data&) = delete;
    wiped_crypt_data& operator=(const wiped_crypt_data&) = delete;
};

// The settings text for user, password and folder; empty when hashing
// failed.
std::string settings_text(const std::string& user, const passwd::secret& password,
                          const std::optional<std::string>& folder) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null prefix asks for the strongest method libxcrypt has.
    if (crypt_gensalt_rn(nullptr, 0, nullptr, 0, salt, sizeof salt) == nullptr) return {};
    auto work = std::make_unique<wiped_crypt_data>();
    const char* hash = crypt_rn(password.text, salt, &work->data, sizeof work->data);
    if (hash == nullptr || hash[0] == '*') return {};
    return "# Tessarin login settings, made by tessarin-passwd.\n"
           "user = " +
           user +
           "\n"
           "password_hash = " +
           hash + "\n" + (folder ? "folder = " + *folder + "\n" : "");
}

int make_settings(const passwd::command_line& command) {
    if (!login::valid_login_word(command.user)) {
        return fail("the user name must be one word of 1 to 19 characters, without blanks");
    }
    if (command.output && storage::register_file_at(
                              *command.output, {.folder = std::nullopt, .names_anywhere = true})) {
        fail(storage::describe(
            storage::status::refusal(storage::error_kind::register_file, *command.output)));
        return misused;
    }
    if (command.folder) {
        if (std::string fault = login::folder_fault(*command.folder); !fault.empty())
            return fail("--folder: " + fault);
    }
    std::string error;
    if (command.output && !passwd::output_possible(*command.output, error)) return fail(error);
    std::optional<std::string> folder;
    if (!passwd::folder_for(command.output, command.folder, folder, error)) return fail(error);
    passwd::secret password;
    passwd::read_outcome got = passwd::read_password(password, error);
    if (got == passwd::read_outcome::terminal_failed) return fail(error);
    if (got != passwd::read_outcome::ok) return fail(refusal(got));
    if (!login::valid_login_word({password.text, password.length}))
        return fail(refusal(passwd::read_outcome::too_long));
    std::string text = settings_text(command.user, password, folder);
    if (text.empty()) return fail("the password could not be hashed");
    std::string notice;
    bool written = command.output ? passwd::replace_file(*command.output, text, error, notice)
                                  : passwd::write_to_standard_output(text, error);
    if (written && !notice.empty())
        (void)write_out(STDERR_FILENO, "tessarin-passwd: " + notice + "\n");
    return written ? 0 : fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    process::start_program(process::broken_pipe::ends_program);
    // Settings are no records: they never go into a register.
    if (storage::refuse_streams_onto_register("tessarin-passwd",
                                              {.folder = std::nullopt, .names_anywhere = true}))
        return misused;
    passwd::command_line command = passwd::read_command_line(argc, argv);
    switch (command.what) {
        case passwd::command_line::action::help:
            return print(passwd::help_text);
        case passwd::command_line::action::version:
            return print("tessarin-passwd (Tessarin) " TESSARIN_VERSION "\n");
        case passwd::command_line::action::usage_error:
            return usage_error(command.error);
        case passwd::command_line::action::make_settings:
            break;
    }
    return make_settings(command);
}
