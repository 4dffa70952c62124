// The login settings tessarin-passwd makes: the user name, a hash of the
// password by the strongest method the system's crypt library has, and the
// register's folder when there is one.
#pragma once

#include <optional>
#include <string>

#include "passwd/password_read.hpp"

namespace passwd {

// The whole settings file for user, password and folder; empty when the
// password could not be hashed.
std::string settings_text(const std::string& user, const secret& password,
                          const std::optional<std::string>& folder);

}  // namespace passwd
