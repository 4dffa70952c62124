#include "login/settings_trust.hpp"

#include <cstdio>

namespace login {
namespace {

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string make_new(const std::string& path) {
    return "tessarin-passwd -o " + path + " USER";
}

}  // namespace

std::optional<distrust> distrust_of(const struct stat& st, uid_t user, const std::string& path) {
    if (!S_ISREG(st.st_mode))
        return distrust{"the login settings file is not a plain file", make_new(path)};
    if (st.st_uid != user && st.st_uid != 0) {
        return distrust{"the login settings file belongs to user " + std::to_string(st.st_uid) +
                            ", neither to the user running Tessarin nor to root",
                        make_new(path)};
    }
    std::string chmod = "chmod 600 " + path;
    if ((st.st_mode & S_IWOTH) != 0) {
        return distrust{
            "others may change the login settings file (mode " + octal(st.st_mode) + ")", chmod};
    }
    if ((st.st_mode & S_IWGRP) != 0) {
        return distrust{
            "its group may change the login settings file (mode " + octal(st.st_mode) + ")", chmod};
    }
    if ((st.st_mode & S_IROTH) != 0) {
        return distrust{"others may read the login settings file (mode " + octal(st.st_mode) + ")",
                        chmod};
    }
    return std::nullopt;
}

}  // namespace login
