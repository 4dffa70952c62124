// What to do when the settings file is missing or may not be read. Making a
// new file mends the first; it does not mend the second, where making one
// in a shared folder would replace the office's login with one clerk's.
#pragma once

#include <string>

#include "login/settings.hpp"

namespace login {

// The whole text for settings that do not exist where place says, naming
// every place settings are read from.
std::string missing_text(const settings_place& place);

// The whole text for a settings file this user may not open: who must let
// them read it.
std::string denied_text(const std::string& path);

}  // namespace login
