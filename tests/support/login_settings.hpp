// The login settings the program reads (tessarin.conf, or the file
// TESSARIN_CONFIG names), written by the tests. The hash is sha512crypt of
// few rounds unless asked otherwise, so that hundreds of logins cost nothing.
#pragma once

#include <string>
#include <string_view>

#include "scratch_folder.hpp"
#include "unique_fd.hpp"

namespace support {

struct login {
    std::string user = "clerk";
    std::string password = "s3cret";

    // What the operator types to log in: both lines.
    std::string keys() const { return user + "\n" + password + "\n"; }
};

// method: a crypt prefix such as "$6$", or nullptr for libcrypt's strongest;
// rounds: 0 for the method's default.
struct hash_method {
    const char* prefix = "$6$";
    unsigned long rounds = 1000;
};

std::string password_hash(std::string_view password, hash_method method = {});

// A whole settings file for that login.
std::string login_settings_text(const login& who, hash_method method = {});
// A whole settings file for a user and a hash made already.
std::string login_settings_text(std::string_view user, std::string_view hash);

// Writes a settings file (replacing one there), with mode 0600 as an
// operator keeps it.
void write_login_settings(const std::string& path, std::string_view text);

// A settings file in a folder of its own, for TESSARIN_CONFIG: the runs'
// own folders then hold only the data files.
class login_settings_file {
  public:
    explicit login_settings_file(login who = {});

    const std::string& path() const { return path_; }
    const login& who() const { return who_; }
    std::string keys() const { return who_.keys(); }

  private:
    login who_;
    scratch_folder folder_{"login"};
    std::string path_;
};

}  // namespace support
