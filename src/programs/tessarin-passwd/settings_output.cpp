#include "settings_output.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "process/signal_guard.hpp"
#include "storage/file.hpp"

namespace passwd {
namespace {

constexpr mode_t settings_mode = 0600;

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

}  // namespace

bool folder_writable(const std::string& path, std::string& error) {
    std::string folder = storage::folder_of(path);
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    return fail(error, "cannot make a file in " + folder, errno);
}

bool write_to_standard_output(std::string_view text, std::string& error) {
    // A copy of the descriptor, so that standard output stays open.
    storage::file out(::dup(STDOUT_FILENO), "standard output");
    storage::status s = out.is_open() ? out.write_all(text.data(), text.size())
                                      : storage::status::failure("dup", "standard output", errno);
    if (s.ok()) s = out.close();
    if (s.ok()) return true;
    return fail(error, "the settings could not be written to standard output", s.err);
}

bool replace_file(const std::string& path, std::string_view text, std::string& error) {
    // Ctrl-C and the like wait until the temporary file is renamed or gone.
    process::signal_guard hold;
    temporary_file temp(path);
    storage::file& out = temp.out();
    if (!out.is_open()) return fail(error, "cannot make a file beside " + path, errno);
    const std::string name = temp.name();
    // mkostemp's mode is cut by the umask; the settings get exactly 0600.
    if (storage::status s = out.set_mode(settings_mode); !s.ok()) {
        return fail(error, "cannot set the mode of " + name, s.err);
    }
    if (storage::status s = out.write_all(text.data(), text.size()); !s.ok()) {
        return fail(error, "cannot write " + name, s.err);
    }
    if (storage::status s = out.sync(); !s.ok())
        return fail(error, "cannot write " + name + " to disk", s.err);
    if (storage::status s = out.close(); !s.ok()) return fail(error, "cannot write " + name, s.err);
    if (::rename(temp.name(), path.c_str()) < 0)
        return fail(error, "cannot replace " + path, errno);
    temp.renamed();
    const std::string folder = storage::folder_of(path);
    if (storage::status s = storage::sync_directory(folder.c_str()); !s.ok()) {
        return fail(error, path + " was written, but its folder could not be written to disk",
                    s.err);
    }
    return true;
}

}  // namespace passwd
