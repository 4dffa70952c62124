/*
 * Checks the folders through which the settings file is reached, and that its name still leads to
 * the file already opened. folders_refusal goes from link to link, judging the folder each name
 * lies in before it trusts what stands there, and at the end compares the file found with the open
 * one. It returns nothing, or a whole refusal whose advice depends on whether a link or the file
 * itself lies in the distrusted folder.
 */
#include "login/settings_folders.hpp"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "login/settings.hpp"
#include "login/settings_trust.hpp"
#include "storage/file.hpp"
#include "storage/sys.hpp"

namespace login {
namespace {

// As many as the kernel follows.
constexpr int max_links = 40;

std::string cannot_start(const std::string& path, const std::string& problem,
                         const std::string& advice) {
    return "\n Tessarin cannot start: " + path + ": " + problem + ".\n" + advice;
}

std::optional<std::string> link_target(const std::string& link) {
    std::string target(PATH_MAX, '\0');
    ssize_t n = storage::sys().readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() == '/') return target;
    return storage::folder_of(link) + "/" + target;
}

// Serves the advice only, so a path that cannot be resolved is shown as it was given.
std::string real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&::free)> real(storage::sys().realpath(path.c_str()), &::free);
    return real ? std::string(real.get()) : path;
}

// The working folder by its name, which says more than ".".
std::string shown(const std::string& folder) {
    if (folder != ".") return folder;
    std::unique_ptr<char, decltype(&::free)> here(storage::sys().getcwd(), &::free);
    return here ? std::string(here.get()) : folder;
}

// Compares device and inode, since one folder can be reached by several spellings. A folder b that
// does not exist is not the same.
bool same_folder(const struct stat& a, const std::string& b) {
    struct stat st {};
    return storage::sys().stat(b.c_str(), &st) == 0 && st.st_dev == a.st_dev &&
           st.st_ino == a.st_ino;
}

// The settings file itself lies in an untrusted folder: it goes where only
// root may change it, or that folder is mended if it is that place already.
std::string file_refusal(const std::string& path, const std::string& name,
                         const std::string& folder, const struct stat& in, const std::string& why) {
    const std::string system = system_settings_path();
    const std::string system_folder = storage::folder_of(system);
    const std::string problem =
        "its folder " + folder + " " + why + ", so another settings file could be put in its place";
    // Moving the file to where it already is would mend nothing, so here the folder's owner and
    // mode are put right instead.
    if (same_folder(in, system_folder)) {
        return cannot_start(
            path, problem,
            " Mend it, as root, with:  chown root: " + folder + " && chmod 755 " + folder + "\n");
    }
    return cannot_start(path, problem,
                        " Move it, as root, to a folder only root may change:\n"
                        "   install -d -m 755 " +
                            system_folder + "\n   mv " + name + " " + system +
                            "\n and name it with  TESSARIN_CONFIG=" + system +
                            "  (or leave TESSARIN_CONFIG unset: without it and ./tessarin.conf, " +
                            system + " is read).\n");
}

// The advice names the path with its links resolved, so that the settings are no longer reached
// through this link.
std::string link_refusal(const std::string& path, const std::string& link,
                         const std::string& folder, const std::string& why) {
    return cannot_start(
        path,
        "the link " + link + " is in the folder " + folder + ", which " + why +
            ", so it could be pointed at other settings",
        " Name the settings file itself:  TESSARIN_CONFIG=" + real_path(path) + "\n");
}

std::string replaced(const std::string& path) {
    return cannot_start(path, "the login settings file was replaced while it was read",
                        " Start Tessarin again.\n");
}

}  // namespace

std::string folders_refusal(const std::string& path, const struct stat& opened) {
    std::string name = path;
    // Looks at up to 41 names: 40 links and the file at their end. The open has already followed
    // the whole chain, so running out here means the names have changed since.
    for (int links = 0; links <= max_links; ++links) {
        const std::string folder = storage::folder_of(name);
        struct stat in {};
        if (storage::sys().stat(folder.c_str(), &in) < 0) {
            return cannot_start(
                path, "its folder " + folder + " cannot be examined (" + std::strerror(errno) + ")",
                " Mend that, or set TESSARIN_CONFIG to another settings file.\n");
        }
        struct stat at {};
        // lstat, so that a link is seen as itself and the folder it lies in is judged before its
        // target is followed.
        if (storage::sys().lstat(name.c_str(), &at) < 0) return replaced(path);
        const bool link = S_ISLNK(at.st_mode);
        if (std::optional<std::string> why = folder_distrust(in, opened.st_uid)) {
            return link ? link_refusal(path, name, shown(folder), *why)
                        : file_refusal(path, name, shown(folder), in, *why);
        }
        if (!link) {
            // The same device and inode prove that the chain of names just judged ends at the file
            // whose descriptor is read.
            const bool same = at.st_dev == opened.st_dev && at.st_ino == opened.st_ino;
            return same ? std::string() : replaced(path);
        }
        std::optional<std::string> target = link_target(name);
        if (!target) return replaced(path);
        name = *target;
    }
    return replaced(path);
}

}  // namespace login
