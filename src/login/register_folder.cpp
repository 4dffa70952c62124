/*
 * Walks from "/" to the folder the settings name and makes it the working folder once every step
 * has been judged. A queue of names still to walk drives the loop: each name is looked up in the
 * folder held open so far, a folder found there becomes the held one, and a link puts the names of
 * its target at the front of the queue. The first thing wrong ends the walk as a stop, which is
 * then worded for the operator. Otherwise the walk ends with fchdir on the held descriptor, not on
 * a path that could have changed meanwhile.
 */
#include "login/register_folder.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "login/settings_trust.hpp"
#include "process/retry_on_eintr.hpp"
#include "storage/file.hpp"
#include "storage/sys.hpp"

namespace login {
namespace {

// As many as the kernel follows.
constexpr int max_links = 40;

// Why the walk stopped short of the folder, or at it.
struct stop {
    std::string entry;  // as walked: "/srv", or the name of a link
    // Chooses the wording only: when set, the refusal speaks of the register's folder itself and
    // leaves entry out.
    bool at_the_folder = false;
    bool trust = false;  // not to be trusted, rather than not to be entered
    std::string noun;    // for trust: "the folder" or "the link"
    std::string problem;
    std::string advice;  // whole lines
};

// Either bit is enough: 0775 and 1777 count as written by others, 0755 does not.
bool written_by_others(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The path of an entry of folder, itself a path without links: so every
// path shown is the one the kernel would find by that name.
std::string join(const std::string& folder, std::string_view name) {
    // Cutting the last name off for ".." is right only because folder holds no links. "/srv/a"
    // gives "/srv"; "/srv" has its only slash at 0 and gives "/", and "/" stays "/", as for the
    // kernel.
    if (name != "..") return (folder == "/" ? folder : folder + "/") + std::string(name);
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// "/srv//office/./reg/" gives srv, office, reg. ".." is kept, since where it leads is known only
// once the links before it are followed. "/" gives an empty queue.
std::deque<std::string> entries_of(std::string_view path) {
    std::deque<std::string> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".") names.emplace_back(name);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return names;
}

// Opens each entry on its own, never through a link, so that what is
// judged is what is entered.
class folder_walk {
  public:
    explicit folder_walk(const settings& s) : s_(s), pending_(entries_of(s.folder)) {}

    std::optional<stop> enter() {
        if (std::optional<stop> stopped = start_at_root()) return stopped;
        while (!pending_.empty()) {
            // Taken out into a string of its own before the pop, since take may put a link's names
            // into the same queue.
            const std::string name = std::move(pending_.front());
            pending_.pop_front();
            if (std::optional<stop> stopped = take(name)) return stopped;
        }
        // take judges a folder only when it looks something up in it, so the last one is judged
        // here, and by its owner alone: a shared folder of mode 2770 passes.
        struct stat st {};
        if (storage::sys().fstat(here_.fd(), &st) < 0) return not_entered(shown_, errno, true);
        if (std::optional<stop> stopped = owner_stop(shown_, st.st_uid, true)) return stopped;
        if (::fchdir(here_.fd()) < 0) return not_entered(shown_, errno, true);
        return std::nullopt;
    }

  private:
    // Also starts again for a link with an absolute target. The queue then already holds the
    // target's names, so an empty one means that "/" itself is the folder wanted.
    std::optional<stop> start_at_root() {
        const int fd = process::retry_on_eintr(
            [] { return storage::sys().open("/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0); });
        if (fd < 0) return not_entered("/", errno, pending_.empty());
        here_ = storage::file(fd, "/");
        shown_.assign(1, '/');  // a literal here trips a false -Wrestrict at -O3
        return std::nullopt;
    }

    // The next entry, looked up in the folder reached so far, which is
    // then on the way and judged so.
    std::optional<stop> take(const std::string& name) {
        // Settled before follow can add names to the queue, so that it tells of the folder line's
        // end as it stood when this name was taken.
        const bool last = pending_.empty();
        struct stat in {};
        if (storage::sys().fstat(here_.fd(), &in) < 0) return not_entered(shown_, errno, false);
        // The folder is judged before the entry in it: where others could swap entries, what the
        // lookup finds proves nothing.
        if (std::optional<stop> stopped = on_the_way_stop(in)) return stopped;
        const std::string entry = join(shown_, name);
        struct stat at {};
        if (storage::sys().fstatat(here_.fd(), name.c_str(), &at, AT_SYMLINK_NOFOLLOW) < 0)
            return not_entered(entry, errno, last);
        if (S_ISLNK(at.st_mode)) return follow(entry, name, at.st_uid, in.st_mode);
        // If the entry became a link after the look above, O_NOFOLLOW with O_DIRECTORY makes the
        // open fail with ENOTDIR, as it does for a plain file. O_PATH asks for no read permission
        // on the folder.
        const int fd = process::retry_on_eintr([&] {
            return storage::sys().openat(here_.fd(), name.c_str(),
                                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
        });
        if (fd < 0) return not_entered(entry, errno, last);
        // The descriptor and its path change together: join and the texts rely on shown_ being the
        // path of here_.
        here_ = storage::file(fd, entry);
        shown_ = entry;
        return std::nullopt;
    }

    // A link another user may have made where others may write could
    // point anywhere: only one of root or the settings' owner is followed
    // there (the kernel's rule for sticky folders).
    std::optional<stop> follow(const std::string& entry, const std::string& name, uid_t owner,
                               mode_t folder_mode) {
        // take has passed this folder already, so if others may write in it, it is sticky: they
        // cannot replace the link, but its owner still can. A link of user 1001 in a folder of
        // mode 1777 is refused unless 1001 owns the settings; in one of mode 0755 it is followed.
        if (owner != 0 && owner != s_.owner && written_by_others(folder_mode)) {
            return stop{entry,
                        false,
                        true,
                        "the link",
                        "belongs to user " + std::to_string(owner) +
                            " and stands in a folder others may change, so it could be pointed "
                            "elsewhere",
                        " Mend it, as root, with:  chown -h root " + entry +
                            "\n or name the folder itself in the folder line of " + s_.path +
                            ".\n"};
        }
        // Counted over the whole walk and not reset at "/", so links that lead round in a circle
        // end here: the 40th is followed, the 41st is refused.
        if (++links_ > max_links) return not_entered(entry, ELOOP, false);
        std::string target(PATH_MAX, '\0');
        const ssize_t n =
            storage::sys().readlinkat(here_.fd(), name.c_str(), target.data(), target.size());
        if (n <= 0) return not_entered(entry, n < 0 ? errno : ENOENT, false);
        // readlinkat cuts a long target without saying so, and a full buffer cannot be told from a
        // cut one, so it is refused.
        if (static_cast<std::size_t>(n) >= target.size())
            return not_entered(entry, ENAMETOOLONG, false);
        target.resize(static_cast<std::size_t>(n));
        const std::deque<std::string> names = entries_of(target);
        // The target's names go before those still waiting. With /srv/reg a link to ../data/reg
        // and 2024 left to walk, the queue becomes .., data, reg, 2024, and the walk goes on from
        // /srv, the folder that holds the link.
        pending_.insert(pending_.begin(), names.begin(), names.end());
        if (target.front() == '/') return start_at_root();
        return std::nullopt;
    }

    // The owner comes first, then the mode: 0755 and 1777 pass, 0775 is refused.
    std::optional<stop> on_the_way_stop(const struct stat& in) const {
        if (std::optional<stop> stopped = owner_stop(shown_, in.st_uid, false)) return stopped;
        if (!written_by_others(in.st_mode) || (in.st_mode & S_ISVTX) != 0) return std::nullopt;
        const std::string who = (in.st_mode & S_IWOTH) != 0 ? "anyone" : "its group";
        return stop{shown_,
                    false,
                    true,
                    "the folder",
                    "may be changed by " + who + " (mode " + octal(in.st_mode) +
                        ") and is not sticky, so another folder could be put on the way",
                    " Mend it, as root, with:  chmod go-w " + shown_ +
                        "\n or make it sticky:  chmod +t " + shown_ + "\n"};
    }

    // The owner matters whatever the mode is, since an owner can change the mode at any time.
    std::optional<stop> owner_stop(const std::string& entry, uid_t owner, bool last) const {
        if (owner == 0 || owner == s_.owner) return std::nullopt;
        return stop{entry,
                    last,
                    true,
                    "the folder",
                    "belongs to user " + std::to_string(owner) +
                        ", neither to root nor to the owner of the login settings (user " +
                        std::to_string(s_.owner) + ")",
                    " Mend it, as root, with:  chown root " + entry + "\n"};
    }

    stop not_entered(const std::string& entry, int err, bool last) const {
        const std::string line = "the folder line of " + s_.path;
        std::string advice;
        if (err == ENOENT) {
            advice = " Make it (for an office, as root:  install -d -m 2770 -g GROUP " + s_.folder +
                     "),\n or mend " + line + ".\n";
        } else if (err == EACCES) {
            advice = " Its owner or root must let you in, or mend " + line + ".\n";
        } else if (err == ENOTDIR) {
            advice = " Mend " + line + ": it must name a folder.\n";
        } else {
            advice = " Mend that, or " + line + ".\n";
        }
        // noun stays empty: refusal_text reads it only when trust is set.
        return stop{entry, last, false, {}, std::strerror(err), advice};
    }

    // Only referred to, so the settings must outlive the walk.
    const settings& s_;
    std::deque<std::string> pending_;
    storage::file here_;
    std::string shown_;
    int links_ = 0;
};

// A missing /srv/reg on the way to /srv/reg/2024 reads "the register's folder /srv/reg/2024 cannot
// be entered: /srv/reg: No such file or directory". The entry is named only when the walk stopped
// before the folder itself.
std::string refusal_text(const settings& s, const stop& stopped) {
    const std::string head =
        "\n Tessarin cannot start: " + s.path + ": the register's folder " + s.folder;
    if (!stopped.trust) {
        const std::string where = stopped.at_the_folder ? "" : stopped.entry + ": ";
        return head + " cannot be entered: " + where + stopped.problem + ".\n" + stopped.advice;
    }
    const std::string which =
        stopped.at_the_folder ? "it" : stopped.noun + " " + stopped.entry + " on the way to it";
    return head + " cannot be trusted: " + which + " " + stopped.problem + ".\n" + stopped.advice;
}

}  // namespace

// After a refusal the working folder is still the old one, since changing it is the walk's last
// step.
refusal enter_register_folder(const settings& s) {
    if (s.folder.empty()) return {};
    folder_walk walk(s);
    if (std::optional<stop> stopped = walk.enter()) return {refusal_text(s, *stopped)};
    return {};
}

}  // namespace login
