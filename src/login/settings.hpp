// The login settings: the one accepted user name, the crypt(3) hash of
// the accepted password and, if given, the register's folder, read from
// the file named by $TESSARIN_CONFIG, or else tessarin.conf in the working
// directory, or else the system settings (a build setting,
// /etc/tessarin/tessarin.conf for the package), so that sessions that set
// no variable find them. Lines are "key = value"; blank lines and lines
// starting with '#' are ignored.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "storage/result.hpp"

namespace login {

inline constexpr std::size_t max_word_length = 19;

struct settings {
    std::string path;
    std::string user;
    std::string password_hash;
    std::string folder;  // absolute; empty: the working folder
    uid_t owner = 0;     // the file's owner, whom the folder must trust too
};

// Why the settings cannot be used, for the operator: the file, the line,
// what is wrong. Empty when they can.
struct refusal {
    std::string text;
    bool ok() const { return text.empty(); }
};

// Where the settings in force are read from.
struct settings_place {
    enum class source { environment, working_folder, system };
    std::string path;
    source from = source::environment;
};

// $TESSARIN_CONFIG when set; else tessarin.conf when anything has that
// name in the working directory; else the system settings.
settings_place settings_in_force();

// The system settings, as built.
const char* system_settings_path();

storage::result<settings, refusal> load_settings(const settings_place& place);
// Same, from the text of a settings file (path only names it in errors).
storage::result<settings, refusal> parse_settings(const std::string& path, std::string_view text);

// A user name or password: one word of 1 to 19 characters.
bool valid_login_word(std::string_view word);

// What is wrong with dir as the value of a folder line, for the operator;
// empty when it is an absolute path that reads back as written.
std::string folder_fault(std::string_view dir);

// The value of the first folder line of a settings text, if it has one.
std::optional<std::string> folder_line_of(std::string_view text);

}  // namespace login
