/*
 * Builds and inspects a temporary folder on disk. make creates it under TMPDIR or /tmp and keeps
 * its path, the one state the methods share, so it has to succeed before place or read_state is
 * called. place adds an entry and read_state maps the names found to kind, bits and content; both
 * give false and a reason built from errno on failure. The destructor removes the tree, or does
 * nothing while the path is empty.
 */
#include "workdir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fd.hpp"

namespace e2e {
namespace {

// Reads errno, so it is called straight after the failed call, before another call can change the
// value.
std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool read_file(int dir, const char* name, std::string& out) {
    fd f(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!f.open()) return false;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(f.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// Removes the folder name (under parent) with everything in it. The cases
// make no folders, but one made by a faulty program is removed too.
void remove_tree(int parent, const char* name) {
    // O_NOFOLLOW keeps the removal inside the folder: a symlink to a directory fails to open here
    // and is unlinked below as a link, its target untouched.
    int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        (void)::unlinkat(parent, name, 0);
        return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(dir), ::closedir);
    // fdopendir takes over dir only when it succeeds, so a failure has to close it by hand; on
    // success closedir does.
    if (!d) {
        (void)::close(dir);
        return;
    }
    while (dirent* e = ::readdir(d.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (::unlinkat(dir, e->d_name, 0) < 0) remove_tree(dir, e->d_name);
    }
    d.reset();
    (void)::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

workdir::~workdir() {
    if (!path_.empty()) remove_tree(AT_FDCWD, path_.c_str());
}

bool workdir::make(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, since the pattern would otherwise lie directly under the
    // root. mkdtemp writes the final name into the pattern itself.
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                          "/tessarin-e2e.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = why("mkdtemp " + pattern);
        return false;
    }
    path_ = pattern;
    return true;
}

bool workdir::place(const file_spec& f, std::string& error) {
    std::string full = path_ + "/" + f.name;
    if (f.what == file_spec::kind::symlink) {
        if (::symlink(f.content.c_str(), full.c_str()) == 0) return true;
        error = why("symlink " + full);
        return false;
    }
    // O_EXCL makes a name that is already there an error instead of overwriting it.
    fd out(::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out.open() || !write_all(out.get(), f.content)) {
        error = why("write " + full);
        return false;
    }
    // The umask may have cut the bits given to open; fchmod sets exactly those asked for.
    if (f.perm && ::fchmod(out.get(), *f.perm) < 0) {
        error = why("chmod " + full);
        return false;
    }
    return true;
}

bool workdir::read_state(folder_state& state, std::string& error) const {
    int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = why("open " + path_);
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(dir), ::closedir);
    if (!d) {
        (void)::close(dir);
        error = why("read " + path_);
        return false;
    }
    while (dirent* e = ::readdir(d.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        found_file f;
        struct stat st {};
        // Without following links, a dangling symlink is still found and described as itself.
        if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) < 0) {
            error = why(std::string("stat ") + e->d_name);
            return false;
        }
        f.perm = st.st_mode & 07777;
        if (S_ISREG(st.st_mode)) {
            f.what = found_file::kind::regular;
            if (!read_file(dir, e->d_name, f.content)) {
                error = why(std::string("read ") + e->d_name);
                return false;
            }
        } else if (S_ISLNK(st.st_mode)) {
            f.what = found_file::kind::symlink;
            char target[4096];
            ssize_t n = ::readlinkat(dir, e->d_name, target, sizeof target);
            if (n >= 0) f.content.assign(target, static_cast<std::size_t>(n));
        }
        state[e->d_name] = std::move(f);
    }
    return true;
}

}  // namespace e2e
