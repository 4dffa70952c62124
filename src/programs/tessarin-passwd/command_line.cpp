/*
 * Turns the words of the command line into a command_line value that names one action. The shared
 * reader in front splits them by the options table; read_command_line then settles help and
 * version, checks that exactly one user name is left, and copies the optional output and folder
 * last. A complaint at any of these steps leaves through usage_error, which hands back the message
 * for main to print.
 */
#include "programs/tessarin-passwd/command_line.hpp"

#include "front/command_line.hpp"

namespace passwd {
namespace {

namespace key {
enum : int { output, folder, help, version };
}

constexpr front::option_entry options[] = {
    {.key = key::output, .letter = 'o', .word = "output", .takes_value = true},
    {.key = key::folder, .word = "folder", .takes_value = true},
    {.key = key::help, .letter = 'h', .word = "help"},
    {.key = key::version, .word = "version"},
};

// Starts from a fresh command_line, so a refused line carries no user, even where c.user had been
// filled in already.
command_line usage_error(std::string error) {
    command_line c;
    c.what = command_line::action::usage_error;
    c.error = std::move(error);
    return c;
}

}  // namespace

const char* const help_text =
    "Usage: tessarin-passwd [-o FILE] [--folder DIR] USER\n"
    "Makes the login settings of Tessarin: the user name USER and a hash of\n"
    "its password. On a terminal the password is asked twice, without echo;\n"
    "otherwise one line of standard input is the password.\n"
    "\n"
    "  -o, --output FILE  write the settings to FILE, replacing it only once\n"
    "                     they are complete (without -o they go to standard\n"
    "                     output); a new FILE gets mode 0600, an old one keeps\n"
    "                     its owner, group and a mode Tessarin accepts\n"
    "      --folder DIR   the register's folder, an absolute path: Tessarin\n"
    "                     works there wherever it is started; without this\n"
    "                     option, -o over settings that name one keeps it\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n";

command_line read_command_line(int argc, char** argv) {
    front::command_words given;
    if (auto complaint = front::read_command_line(argc, argv, options, given))
        return usage_error(*complaint);
    command_line c;
    // Settled before the words are counted, so --help works without a user name. With both options
    // given, help wins.
    if (given.has(key::help) || given.has(key::version)) {
        c.what = given.has(key::help) ? command_line::action::help : command_line::action::version;
        return c;
    }
    if (given.words.empty()) return usage_error("no user name given");
    if (given.words.size() > 1) return usage_error("only one user name may be given");
    c.user = given.words[0];
    // Only after "--" can a word beginning with "-" get here.
    if (c.user.starts_with('-')) {
        return usage_error("a user name may not begin with \"-\": " + c.user);
    }
    if (const front::given_option* o = given.find(key::output)) c.output = o->value;
    if (const front::given_option* f = given.find(key::folder)) c.folder = f->value;
    // The default action is usage_error, so make_settings is set only here, after the checks above
    // have passed.
    c.what = command_line::action::make_settings;
    return c;
}

}  // namespace passwd
