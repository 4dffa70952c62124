#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "login/settings.hpp"
#include "storage/file.hpp"

#ifndef TESSARIN_SYSTEM_SETTINGS
#error "TESSARIN_SYSTEM_SETTINGS, the path of the system settings, is set by the build"
#endif

namespace login {

const char* system_settings_path() {
    return TESSARIN_SYSTEM_SETTINGS;
}

settings_place settings_in_force() {
    const char* named = std::getenv("TESSARIN_CONFIG");
    if (named != nullptr && named[0] != '\0') return {named, settings_place::source::environment};
    // Anything at the name but nothing is the working folder's to answer
    // for: a link to nowhere or a file that cannot be examined is reported,
    // not passed over.
    if (storage::something_at("tessarin.conf"))
        return {"tessarin.conf", settings_place::source::working_folder};
    return {system_settings_path(), settings_place::source::system};
}

}  // namespace login
