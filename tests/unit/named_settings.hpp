// Login settings loaded from a file named outright, as TESSARIN_CONFIG
// names one.
#pragma once

#include <string>

#include "login/settings.hpp"

namespace test {

inline auto load_named_settings(const std::string& path) {
    return login::load_settings({path, login::settings_place::source::environment});
}

}  // namespace test
