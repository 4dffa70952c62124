/*
 * Writes settings text either to standard output or over a file, so that a reader of the path
 * finds the old contents or the new ones, not a half-written mix. For a file, the text goes to a
 * temporary file in the same folder, which is flushed, closed and renamed over the target, and
 * then the folder is flushed too. Failures come back as false with a message built from errno.
 */
#include "settings_output.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "process/retry_on_eintr.hpp"
#include "process/signal_guard.hpp"

namespace passwd {
namespace {

constexpr mode_t settings_mode = 0600;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as it
// stands.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fail(std::string& error, const std::string& what, int errnum) {
    error = what + ": " + std::strerror(errnum);
    return false;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // One write may take only part of the text; the loop goes on with the rest.
        ssize_t n = process::retry_on_eintr([&] { return ::write(fd, text.data(), text.size()); });
        if (n <= 0) {
            // A return of 0 sets no errno, and callers report errno.
            if (n == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Flushes a folder, so that a rename in it survives a crash.
bool sync_folder(const std::string& folder) {
    int fd = process::retry_on_eintr([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    // close may overwrite the errno left by a failed fsync.
    int saved = errno;
    (void)::close(fd);
    errno = saved;
    return synced;
}

// The new file beside the target, removed again unless renamed into place.
class temporary_file {
public:
    explicit temporary_file(const std::string& target) : name_(target.begin(), target.end()) {
        static constexpr char suffix[] = ".XXXXXX";
        // sizeof counts the ending null, so "a.conf" grows by 8 chars to a terminated
        // "a.conf.XXXXXX", which mkostemp rewrites in place.
        name_.insert(name_.end(), suffix, suffix + sizeof suffix);
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        exists_ = fd_ >= 0;
    }
    ~temporary_file() {
        if (fd_ >= 0) (void)::close(fd_);
        if (exists_) (void)::unlink(name_.data());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    int fd() const { return fd_; }
    const char* name() const { return name_.data(); }
    // Never retried: the descriptor is gone whatever close returned.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
    void renamed() { exists_ = false; }

private:
    std::vector<char> name_;
    int fd_ = -1;
    bool exists_ = false;
};

}  // namespace

bool folder_writable(const std::string& path, std::string& error) {
    std::string folder = folder_of(path);
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    return fail(error, "cannot make a file in " + folder, errno);
}

bool write_to_standard_output(std::string_view text, std::string& error) {
    if (write_all(STDOUT_FILENO, text)) return true;
    return fail(error, "the settings could not be written to standard output", errno);
}

bool replace_file(const std::string& path, std::string_view text, std::string& error) {
    // Ctrl-C and the like wait until the temporary file is renamed or gone.
    process::signal_guard hold;
    // Declared after hold and so destroyed before it: the unlink on an early return still runs
    // under the guard.
    temporary_file temp(path);
    if (temp.fd() < 0) return fail(error, "cannot make a file beside " + path, errno);
    // mkostemp's mode is cut by the umask; the settings get exactly 0600.
    if (::fchmod(temp.fd(), settings_mode) < 0) return fail(error, std::string("cannot set the mode of ") + temp.name(), errno);
    if (!write_all(temp.fd(), text)) return fail(error, std::string("cannot write ") + temp.name(), errno);
    // Must come before the rename, or a crash could leave the target name on incomplete data.
    if (::fsync(temp.fd()) < 0) return fail(error, std::string("cannot write ") + temp.name() + " to disk", errno);
    if (!temp.close()) return fail(error, std::string("cannot write ") + temp.name(), errno);
    if (::rename(temp.name(), path.c_str()) < 0) return fail(error, "cannot replace " + path, errno);
    temp.renamed();
    // On failure here the new file is already in place, although the result is false.
    if (!sync_folder(folder_of(path))) {
        return fail(error, path + " was written, but its folder could not be written to disk", errno);
    }
    return true;
}

}  // namespace passwd
