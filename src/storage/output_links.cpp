#include "storage/output_links.hpp"

#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/sys.hpp"

namespace storage {
namespace {

// As many as the kernel follows in one path.
constexpr int max_links = 40;

// The names of path, the last one first, so that the next is at the back.
void push_names(std::string_view path, std::vector<std::string>& todo) {
    // Empty pieces are skipped: "/a//b" pushes "b", then "a". The loop test keeps end - 1 from
    // wrapping below zero.
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.find_last_of('/', end - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > start) todo.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        end = slash;
    }
}

bool may_follow(const struct stat& link, const struct stat& folder) {
    const uid_t caller = ::geteuid();
    if (link.st_uid == caller || link.st_uid == 0 || link.st_uid == folder.st_uid) return true;
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool on_the_systems_own_files(const char* folder) {
    struct statfs fs {};
    // A failed statfs counts as no, and the walk then reads the link itself.
    return ::statfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

result<std::string> link_text(const std::string& link) {
    auto text = std::make_unique<char[]>(PATH_MAX);
    const ssize_t n = sys().readlink(link.c_str(), text.get(), PATH_MAX);
    if (n < 0) return {status::failure("look at", link, errno)};
    // readlink cuts a long text without an error, so a full buffer may hold only part of it and is
    // reported as too long.
    if (n == 0 || n >= PATH_MAX)
        return {status::failure("look at", link, n == 0 ? ENOENT : ENAMETOOLONG)};
    return {.value = std::string(text.get(), static_cast<std::size_t>(n))};
}

// The walk: done is the part followed so far, from the root, with no link
// in it ("" for the root itself).
class walk {
  public:
    explicit walk(const std::string& path) : path_(path), absolute_(path.starts_with('/')) {}

    result<followed_path> run();

  private:
    result<followed_path> finish(std::string followed) {
        // With no link met the caller gets its own spelling back, still relative if it was.
        return {.value = {links_ == 0 ? path_ : std::move(followed)}};
    }
    std::string folder() const { return done_.empty() ? "/" : done_; }
    // The link as the caller knows it: by the names given while no link
    // has been followed.
    std::string shown(const std::string& here) const { return links_ == 0 ? given_ : here; }
    void note_given(const std::string& name) {
        // Names met after the first link may come from its text, so they are not added to what the
        // caller gave.
        if (links_ != 0) return;
        if (absolute_ || !given_.empty()) given_ += '/';
        given_ += name;
    }
    status follow(const std::string& here, const struct stat& link);
    std::string rest() const {
        std::string names;
        // The stack is read from the back to restore path order: a stack of "c", "b" gives "/b/c".
        for (auto name = todo_.rbegin(); name != todo_.rend(); ++name) names += '/' + *name;
        return names;
    }

    // Only a reference is held, so the caller's string must outlive the walk.
    const std::string& path_;
    const bool absolute_;
    std::string done_;
    std::string given_;
    std::vector<std::string> todo_;
    int links_ = 0;
    bool last_from_link_ = false;  // the last name came from a link
    bool left_to_kernel_ = false;
};

status walk::follow(const std::string& here, const struct stat& link) {
    struct stat folder_st {};
    if (sys().lstat(folder().c_str(), &folder_st) < 0)
        return status::failure("look at", folder(), errno);
    if (!may_follow(link, folder_st))
        return status::refusal(error_kind::untrusted_link, shown(here));
    // The count goes up only after the ownership check, so a refused first link is still shown by
    // the name the caller gave. The 40th link passes and the 41st fails.
    if (++links_ > max_links) return status::failure("follow the links of", path_, ELOOP);
    if (on_the_systems_own_files(folder().c_str())) {
        left_to_kernel_ = true;
        return status::success();
    }
    result<std::string> text = link_text(here);
    if (!text.ok()) return text.error;
    // An empty stack means this link was the last name. The flag stays set, so a missing name from
    // here on is a dangling link and not a new file.
    if (todo_.empty()) last_from_link_ = true;
    // A relative text goes on from done_, which is the link's own folder because the link's name
    // was never added to it.
    if (text.value.starts_with('/')) done_.clear();
    push_names(text.value, todo_);
    return status::success();
}

result<followed_path> walk::run() {
    if (!absolute_) {
        auto cwd = std::unique_ptr<char, decltype(&::free)>(sys().getcwd(), &::free);
        if (!cwd) return {status::failure("look at", ".", errno)};
        done_ = cwd.get();
        // The root is held as "", or the next name would be joined as "//name".
        if (done_ == "/") done_.clear();
    }
    push_names(path_, todo_);
    while (!todo_.empty()) {
        const std::string name = std::move(todo_.back());
        todo_.pop_back();
        note_given(name);
        if (name == ".") continue;
        if (name == "..") {
            // As done_ contains no link, cutting its text gives the real parent: "/a/b" becomes
            // "/a", "/a" becomes "", and the root stays the root.
            done_.resize(done_.rfind('/') == std::string::npos ? 0 : done_.rfind('/'));
            continue;
        }
        const std::string here = done_ + '/' + name;
        struct stat st {};
        if (sys().lstat(here.c_str(), &st) < 0) {
            if (errno != ENOENT) return {status::failure("look at", path_, errno)};
            if (last_from_link_) return {status::refusal(error_kind::dangling_link, path_)};
            // A new file, or one in a folder that is not there: making it says so.
            return finish(here + rest());
        }
        if (!S_ISLNK(st.st_mode)) {
            done_ = here;
            continue;
        }
        if (status s = follow(here, st); !s.ok()) return {s};
        if (left_to_kernel_) return {.value = {path_, true}};
    }
    return finish(folder());
}

}  // namespace

result<followed_path> follow_output_links(const std::string& path) {
    return walk(path).run();
}

}  // namespace storage
