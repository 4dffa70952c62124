#include "settings_output.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "process/signal_guard.hpp"
#include "process/start_program.hpp"
#include "programs/tessarin-passwd/settings_identity.hpp"
#include "storage/file.hpp"

namespace passwd {
namespace {

bool fail(std::string& error, const std::string& what, int errnum) {
    error = what + ": " + std::strerror(errnum);
    return false;
}

// The new file beside the target, removed again unless renamed into place.
class temporary_file {
  public:
    explicit temporary_file(const std::string& target) : name_(target.begin(), target.end()) {
        static constexpr char suffix[] = ".XXXXXX";
        name_.insert(name_.end(), suffix, suffix + sizeof suffix);
        int fd = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd >= 0) out_ = storage::file(fd, name_.data());
        exists_ = fd >= 0;
    }
    ~temporary_file() {
        (void)out_.close();
        if (exists_) (void)::unlink(name_.data());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    storage::file& out() { return out_; }
    const char* name() const { return name_.data(); }
    void renamed() { exists_ = false; }

  private:
    std::vector<char> name_;
    storage::file out_;
    bool exists_ = false;
};

// What stat says of the file at path; nothing when there is none.
std::optional<struct stat> old_file(const std::string& path, int& err) {
    struct stat st {};
    err = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    if (err != 0) return std::nullopt;
    return st;
}

// The old file's owner (as root), group and bits go first: changing owner
// or group may clear set-id bits.
bool take_identity(storage::file& out, const settings_identity& kept, const std::string& path,
                   std::string& error) {
    if (storage::status s = out.set_owner(kept.owner, kept.group); !s.ok()) {
        return fail(error,
                    "cannot keep the group " + std::to_string(kept.group) + " of " + path + "; " +
                        path + " is unchanged",
                    s.err);
    }
    if (storage::status s = out.set_mode(kept.mode); !s.ok()) {
        return fail(error, "cannot set the mode of " + std::string(out.path()), s.err);
    }
    return true;
}

}  // namespace

std::string written_path(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&::free)> target(::realpath(path.c_str(), nullptr), &::free);
    return target ? std::string(target.get()) : path;
}

bool folder_writable(const std::string& path, std::string& error) {
    std::string folder = storage::folder_of(written_path(path));
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    return fail(error, "cannot make a file in " + folder, errno);
}

bool write_to_standard_output(std::string_view text, std::string& error) {
    // Closed when the program started: /dev/null stands in for it.
    if (process::closed_at_start(STDOUT_FILENO))
        return fail(error, "the settings could not be written to standard output", EBADF);
    // A copy of the descriptor, so that standard output stays open.
    storage::file out(::dup(STDOUT_FILENO), "standard output");
    storage::status s = out.is_open() ? out.write_all(text.data(), text.size())
                                      : storage::status::failure("dup", "standard output", errno);
    if (s.ok()) s = out.close();
    if (s.ok()) return true;
    return fail(error, "the settings could not be written to standard output", s.err);
}

bool replace_file(const std::string& named, std::string_view text, std::string& error,
                  std::string& notice) {
    // Through a link, the file it leads to is replaced whole.
    const std::string path = written_path(named);
    int err = 0;
    const std::optional<struct stat> old = old_file(path, err);
    if (err != 0 && err != ENOENT) return fail(error, "cannot examine " + path, err);
    const settings_identity kept = identity_for(path, old, ::geteuid());
    // Ctrl-C and the like wait until the temporary file is renamed or gone.
    process::signal_guard hold;
    temporary_file temp(path);
    storage::file& out = temp.out();
    if (!out.is_open()) return fail(error, "cannot make a file beside " + path, errno);
    const std::string name = temp.name();
    if (!take_identity(out, kept, path, error)) return false;
    if (storage::status s = out.write_all(text.data(), text.size()); !s.ok()) {
        return fail(error, "cannot write " + name, s.err);
    }
    if (storage::status s = out.sync(); !s.ok())
        return fail(error, "cannot write " + name + " to disk", s.err);
    if (storage::status s = out.close(); !s.ok()) return fail(error, "cannot write " + name, s.err);
    if (::rename(temp.name(), path.c_str()) < 0)
        return fail(error, "cannot replace " + path, errno);
    temp.renamed();
    notice = kept.notice;
    const std::string folder = storage::folder_of(path);
    if (storage::status s = storage::sync_directory(folder.c_str()); !s.ok()) {
        return fail(error, path + " was written, but its folder could not be written to disk",
                    s.err);
    }
    return true;
}

}  // namespace passwd
