/*
 * Words the refusals for settings that are missing or may not be opened. Missing settings are
 * answered with commands that make a file, depending on where they were looked for. A denied file
 * is looked up by name, as there is no descriptor for it, to tell its owner, group and mode.
 */
#include "login/settings_advice.hpp"

#include <sys/stat.h>

#include "login/settings_trust.hpp"
#include "storage/file.hpp"
#include "storage/sys.hpp"

namespace login {
namespace {

const std::string start = "\n Tessarin cannot start: ";

std::string places() {
    return std::string(" Tessarin reads the file TESSARIN_CONFIG names, else tessarin.conf in ") +
           "the working folder, else " + system_settings_path() + ".\n";
}

}  // namespace

std::string missing_text(const settings_place& place) {
    // Here one file was settled on, so the advice is to make that one. For the system settings
    // nothing was found in any place, so the text offers a file for this folder, one for every
    // user, or the variable.
    if (place.from != settings_place::source::system) {
        return start + place.path + ": the login settings file does not exist.\n" +
               " Make it with:  tessarin-passwd -o " + place.path + " USER\n" + places();
    }
    const std::string system = system_settings_path();
    return start +
           "there are no login settings: TESSARIN_CONFIG is not set, there is no tessarin.conf "
           "in the working folder, and " +
           system + " does not exist.\n" +
           " Make them for this folder with:  tessarin-passwd -o tessarin.conf USER\n" +
           " or for every user, as root:  install -d -m 755 " + storage::folder_of(system) +
           " && tessarin-passwd -o " + system + " USER\n" +
           " or set TESSARIN_CONFIG to the settings file to use.\n";
}

std::string denied_text(const std::string& path) {
    std::string text =
        start + path + ": the login settings file cannot be opened (Permission denied).\n";
    struct stat st {};
    // stat needs no right to read the file, only to pass through the folders on the way, so its
    // failure points at one of those.
    if (storage::sys().stat(path.c_str(), &st) < 0) {
        return text + " A folder on the way to it may not be entered: its owner or root must " +
               "let you in,\n or set TESSARIN_CONFIG to a settings file of your own.\n";
    }
    return text + " It belongs to user " + std::to_string(st.st_uid) + " and group " +
           std::to_string(st.st_gid) + ", mode " + octal(st.st_mode) +
           ": its owner or root must let you read it\n (for several clerks: owner root, their " +
           "group, mode 0640, and each clerk in that group),\n or set TESSARIN_CONFIG to a " +
           "settings file of your own.\n";
}

}  // namespace login
