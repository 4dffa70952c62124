/*
 * Gives a test a private directory and treats what is in it as data. The constructor makes the
 * directory and keeps its path, the only state; the other methods join a name to that path and act
 * on the disk, which is why they can be const. A snapshot reads the entries into a map by name,
 * and restore clears the directory and places such a map again. Links count as entries of their
 * own, so files are examined and opened without following a link in the last part of the path.
 * Failed system calls are reported through fail_errno, but the destructors ignore them.
 */
#include "scratch_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "failure.hpp"
#include "quote.hpp"
#include "unique_fd.hpp"

namespace support {
namespace {

std::string temp_base() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the scratch path would begin at the root
    // directory.
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

std::string read_link(const std::string& path) {
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) fail_errno("readlink " + path);
    // readlink writes no terminating zero, so the length must come from n.
    return std::string(target, static_cast<std::size_t>(n));
}

file_entry entry_at(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link that points nowhere is still recorded instead of
    // failing.
    if (::lstat(path.c_str(), &st) < 0) fail_errno("lstat " + path);
    file_entry e;
    // Drops the file type and keeps the permission, set-id and sticky bits.
    e.mode = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
        unique_fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!f.is_open()) fail_errno("open " + path);
        e.bytes = read_all(f.get());
    } else if (S_ISLNK(st.st_mode)) {
        e.what = file_entry::kind::symlink;
        e.bytes = read_link(path);
    } else {
        e.what = file_entry::kind::other;
    }
    return e;
}

}  // namespace

file_entry file_entry::link_to(std::string target) {
    file_entry e;
    e.what = kind::symlink;
    e.bytes = std::move(target);
    return e;
}

std::string describe(const file_entry& entry) {
    switch (entry.what) {
        case file_entry::kind::symlink:
            return "-> " + entry.bytes;
        case file_entry::kind::other:
            return "(neither a plain file nor a link)";
        case file_entry::kind::regular:
            break;
    }
    return support::quoted(entry.bytes) + " (" + std::to_string(entry.bytes.size()) + " bytes)";
}

std::string describe(const folder_snapshot& files) {
    std::string out;
    for (const auto& [name, entry] : files) out += "\n    " + name + ": " + describe(entry);
    // Each entry starts with a line break, so the list begins below the message it is appended to.
    return out.empty() ? "\n    (no files)" : out;
}

scratch_folder::scratch_folder(std::string_view tag) {
    std::string pattern = temp_base() + "/tessarin-" + std::string(tag) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) fail_errno("mkdtemp " + pattern);
    path_ = pattern;
}

scratch_folder::~scratch_folder() {
    // Links are removed, never followed; a folder a faulty run made goes too.
    std::error_code ignored;
    // The error_code overload reports a failed removal in ignored, where the other one would throw
    // out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string scratch_folder::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void scratch_folder::write(std::string_view name, std::string_view bytes, mode_t mode) const {
    const std::string full = file(name);
    unique_fd out(
        ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.is_open()) fail_errno("open " + full);
    write_all(out.get(), bytes);
    // The mode given to open is cut by the umask and has no effect on a file that already exists;
    // fchmod sets it exactly in both cases.
    if (::fchmod(out.get(), mode) < 0) fail_errno("chmod " + full);
}

void scratch_folder::append(std::string_view name, std::string_view bytes) const {
    const std::string full = file(name);
    // There is no O_CREAT, so appending to a missing file is a failure and does not make a new
    // one.
    unique_fd out(::open(full.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (!out.is_open()) fail_errno("open " + full);
    write_all(out.get(), bytes);
}

std::optional<std::string> scratch_folder::read(std::string_view name) const {
    const std::string full = file(name);
    unique_fd in(::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Only ENOENT means absence. A denied permission or a link in the file's place is a failure,
    // so callers cannot mistake it for a missing file.
    if (!in.is_open() && errno == ENOENT) return std::nullopt;
    if (!in.is_open()) fail_errno("open " + full);
    return read_all(in.get());
}

std::string scratch_folder::contents(std::string_view name) const {
    std::optional<std::string> bytes = read(name);
    if (!bytes) fail(file(name) + " does not exist");
    return *bytes;
}

bool scratch_folder::exists(std::string_view name) const {
    struct stat st {};
    return ::lstat(file(name).c_str(), &st) == 0;
}

void scratch_folder::remove(std::string_view name) const {
    // A name that is already gone is accepted, so the call can be repeated. For a link, the link
    // goes and its target stays.
    if (::unlink(file(name).c_str()) < 0 && errno != ENOENT) fail_errno("unlink " + file(name));
}

void scratch_folder::place(std::string_view name, const file_entry& entry) const {
    switch (entry.what) {
        case file_entry::kind::regular:
            write(name, entry.bytes, entry.mode);
            return;
        case file_entry::kind::symlink:
            // symlink does not replace an existing entry, so the name must be free; restore sees
            // to that by clearing first. The entry's mode is not used for links.
            if (::symlink(entry.bytes.c_str(), file(name).c_str()) < 0)
                fail_errno("symlink " + file(name));
            return;
        case file_entry::kind::other:
            break;
    }
    fail(file(name) + ": only plain files and links can be placed");
}

std::string scratch_folder::make_folder(std::string_view name) const {
    std::string full = file(name);
    if (::mkdir(full.c_str(), 0700) < 0) fail_errno("mkdir " + full);
    return full;
}

void scratch_folder::hand_to(uid_t uid, gid_t gid) const {
    if (::chown(path_.c_str(), uid, gid) < 0) fail_errno("chown " + path_);
}

folder_snapshot snapshot_of(const std::string& folder) {
    // The directory is closed on every way out, also when entry_at reports a failure by throwing.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) fail_errno("opendir " + folder);
    folder_snapshot files;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be zero before each call.
    errno = 0;
    while (dirent* e = ::readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            files[e->d_name] = entry_at(folder + '/' + e->d_name);
        }
        // Reading the entry may have left errno set, which would make a normal end look like an
        // error.
        errno = 0;
    }
    if (errno != 0) fail_errno("readdir " + folder);
    return files;
}

folder_snapshot scratch_folder::snapshot() const {
    return snapshot_of(path_);
}

void scratch_folder::restore(const folder_snapshot& files) const {
    // The snapshot is finished before the first removal, so the directory is not being read while
    // it changes.
    for (const auto& [name, entry] : snapshot()) {
        std::error_code error;
        std::filesystem::remove_all(file(name), error);
        if (error) fail("cannot remove " + file(name) + ": " + error.message());
    }
    for (const auto& [name, entry] : files) place(name, entry);
}

current_folder_change::current_folder_change(const std::string& folder) {
    // Given a null buffer, getcwd allocates the path with malloc, so it has to be released with
    // free.
    std::unique_ptr<char, void (*)(void*)> here(::getcwd(nullptr, 0), std::free);
    if (!here) fail_errno("getcwd");
    before_ = here.get();
    // Comes last: if it fails, the process has not moved and there is nothing to undo.
    if (::chdir(folder.c_str()) < 0) fail_errno("chdir " + folder);
}

// Nested objects must end in the reverse order of their making, as scopes do, for each to return
// to the folder it found.
current_folder_change::~current_folder_change() {
    (void)!::chdir(before_.c_str());
}

}  // namespace support
