// The login settings: the one accepted user name and the crypt(3) hash of
// the accepted password, read from the file named by $TESSARIN_CONFIG or
// else tessarin.conf in the working directory. Lines are "key = value";
// blank lines and lines starting with '#' are ignored.
#pragma once

#include <string>
#include <string_view>

namespace login {

inline constexpr std::size_t max_word_length = 19;

struct settings {
    std::string path;
    std::string user;
    std::string password_hash;
};

struct settings_result {
    bool ok = false;
    settings value;
    std::string error;  // for the operator: the file, the line, what is wrong
};

// The settings file in force.
std::string settings_path();

settings_result load_settings(const std::string& path);
// Same, from the text of a settings file (path only names it in errors).
settings_result parse_settings(const std::string& path, std::string_view text);

// A user name or password: one word of 1 to 19 characters.
bool valid_login_word(std::string_view word);

}  // namespace login
