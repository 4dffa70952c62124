// The command line of tessarin-passwd: [-o FILE] [--folder DIR] USER, or
// --help, or --version, read as every program reads its own
// (front/command_line.hpp). A word that begins with "-" is an option, so a
// user name can never be taken for one, nor an option for a user name.
#pragma once

#include <optional>
#include <string>

namespace passwd {

struct command_line {
    enum class action { make_settings, help, version, usage_error } what = action::usage_error;
    std::string user;
    std::optional<std::string> output;  // -o FILE; standard output without it
    std::optional<std::string> folder;  // --folder DIR
    std::string error;                  // what is wrong, for a usage error
};

command_line read_command_line(int argc, char** argv);

// The help text.
extern const char* const help_text;

}  // namespace passwd
