/*
 * Judges a file or folder from stat data alone, touching no disk. For the file, type comes first,
 * then owner, then mode bits, and the first failure supplies both the problem and its remedy.
 * Folders are judged against the file's owner instead of the running user, and their result is a
 * phrase the caller fits into its own sentence.
 */
#include "login/settings_trust.hpp"

#include <cstdio>

namespace login {
namespace {

std::string mend_with(const std::string& command) {
    return " Mend it with:  " + command + "\n";
}

std::optional<distrust> bits_distrust(mode_t mode, const std::string& path) {
    // One command mends all the faulty bits although one problem is named: 0666 is reported as
    // writable by others, and "chmod 640" also ends group writing. substr(1) drops the leading
    // zero.
    const std::string chmod = mend_with("chmod " + octal(mended_bits(mode)).substr(1) + " " + path);
    const std::string shown = " (mode " + octal(mode) + ")";
    if ((mode & S_IWOTH) != 0)
        return distrust{"others may change the login settings file" + shown, chmod};
    if ((mode & S_IWGRP) != 0)
        return distrust{"its group may change the login settings file" + shown, chmod};
    if ((mode & S_IROTH) != 0)
        return distrust{"others may read the login settings file" + shown, chmod};
    // Reached for just the modes trusted_bits accepts; the two must test the same bits.
    return std::nullopt;
}

}  // namespace

std::string octal(mode_t mode) {
    char text[8];
    // The mask drops the file type, so 0100640 prints as "0640", while setuid, setgid and sticky
    // bits stay, as in "2770".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool trusted_bits(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH | S_IROTH)) == 0;
}

mode_t mended_bits(mode_t mode) {
    return (mode & S_IRWXG) != 0 ? 0640 : 0600;
}

distrust not_a_plain_file(const std::string& path) {
    return {"the login settings file is not a plain file",
            " Move it away and make one with:  tessarin-passwd -o " + path +
                " USER\n Or set TESSARIN_CONFIG to the settings file to use.\n"};
}

std::optional<distrust> distrust_of(const struct stat& st, uid_t user, const std::string& path) {
    // Must precede the other tests, whose chown and chmod advice would not turn a folder or device
    // into a settings file.
    if (!S_ISREG(st.st_mode)) return not_a_plain_file(path);
    if (st.st_uid != user && st.st_uid != 0) {
        return distrust{"the login settings file belongs to user " + std::to_string(st.st_uid) +
                            ", neither to the user running Tessarin nor to root",
                        mend_with("chown root " + path + "   (as root)")};
    }
    return bits_distrust(st.st_mode, path);
}

std::optional<std::string> folder_distrust(const struct stat& folder, uid_t file_owner) {
    // A file of root's in a folder of user 1001 is refused, while a file of user 1001 in root's
    // folder passes this test.
    if (folder.st_uid != file_owner && folder.st_uid != 0)
        return "belongs to user " + std::to_string(folder.st_uid);
    // Sticky or not: others may still make a file there before it is made.
    if ((folder.st_mode & S_IWOTH) != 0)
        return "may be changed by anyone (mode " + octal(folder.st_mode) + ")";
    if ((folder.st_mode & S_IWGRP) != 0)
        return "may be changed by its group (mode " + octal(folder.st_mode) + ")";
    return std::nullopt;
}

}  // namespace login
