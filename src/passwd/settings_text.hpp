// The login settings tessarin-passwd makes: the user name and a hash of the
// password by the strongest method the system's crypt library has.
#pragma once

#include <string>

#include "passwd/password_read.hpp"

namespace passwd {

// The whole settings file for user and password; empty when the password
// could not be hashed.
std::string settings_text(const std::string& user, const secret& password);

}  // namespace passwd
