#include "report/formats/output_target.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "process/ending_signals.hpp"
#include "process/retry_on_eintr.hpp"
#include "process/start_program.hpp"
#include "storage/atomic_replace.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

constexpr const char* register_refusal =
    "is a file of the register, and is never written by a report";

struct identity {
    dev_t device;
    ino_t inode;
    bool operator==(const identity&) const = default;
};

identity identity_of(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The files at the register's names, by what they are, and by what links
// there lead to.
std::vector<identity> register_identities(const register_paths& reg) {
    std::vector<identity> found;
    for (const std::string* path :
         {&reg.customers, &reg.bills, &reg.customer_counter, &reg.bill_counter, &reg.bill_rewrite,
          &reg.customer_counter_new, &reg.bill_counter_new}) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0) found.push_back(identity_of(st));
        if (::stat(path->c_str(), &st) == 0) found.push_back(identity_of(st));
    }
    return found;
}

bool is_register_name(std::string_view name) {
    for (const char* own :
         {storage::customer_file, storage::bill_file, storage::customer_counter_file,
          storage::bill_counter_file, storage::bill_rewrite_file, "cus.txt.new", "bi.txt.new"}) {
        if (name == own) return true;
    }
    return false;
}

// Whether path names a file of the register: one there now (by any link or
// second name), or the register's own name of one that is not there yet.
bool leads_to_register(const std::string& path, const register_paths& reg) {
    const std::vector<identity> own = register_identities(reg);
    struct stat st {};
    for (bool follow : {false, true}) {
        if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
            for (const identity& id : own) {
                if (id == identity_of(st)) return true;
            }
        }
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = storage::folder_of(path);
    const std::string_view name =
        slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    struct stat folder_st {};
    struct stat register_st {};
    return is_register_name(name) && ::stat(folder.c_str(), &folder_st) == 0 &&
           ::stat(reg.folder(), &register_st) == 0 &&
           identity_of(folder_st) == identity_of(register_st);
}

// The new file, for the signal handler to remove: a signal that ends the
// program must not leave it behind.
std::array<char, 4096> pending_temp{};

extern "C" void remove_pending_temp(int signal_number) {
    if (pending_temp[0] != '\0') (void)::unlink(pending_temp.data());
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void watch_for_signals(const std::string& temp) {
    if (temp.size() >= pending_temp.size()) return;
    std::memcpy(pending_temp.data(), temp.c_str(), temp.size() + 1);
    struct sigaction action {};
    action.sa_handler = remove_pending_temp;
    sigfillset(&action.sa_mask);
    for (int signal_number : process::ending_signals()) {
        struct sigaction before {};
        // An ignored signal stays ignored.
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        (void)::sigaction(signal_number, &action, nullptr);
    }
}

void stop_watching() {
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    (void)::sigprocmask(SIG_BLOCK, &all, &old);
    pending_temp[0] = '\0';
    (void)::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

bool is_register_refusal(const storage::status& s) {
    return !s.ok() && s.op == register_refusal;
}

output_target::~output_target() {
    if (!temp_.empty()) {
        (void)out_.close();
        (void)::unlink(temp_.c_str());
        stop_watching();
    }
}

storage::status output_target::open_standard_output() {
    path_ = "standard output";
    // Closed when the program started: /dev/null stands in for it.
    if (process::closed_at_start(STDOUT_FILENO))
        return storage::status::failure("write to", "standard output", EBADF);
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return storage::status::failure("write to", "standard output", errno);
    out_ = storage::file(fd, path_.c_str());
    return storage::status::success();
}

storage::status output_target::open_file(const std::string& path, const register_paths& reg) {
    path_ = path;
    if (leads_to_register(path, reg))
        return storage::status::refusal(register_refusal, path_.c_str());
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) {
        if (errno != ENOENT) return storage::status::failure("look at", path_.c_str(), errno);
        return begin_replacement(storage::default_file_mode());
    }
    if (S_ISREG(st.st_mode)) return begin_replacement(st.st_mode & 07777);
    // Not a plain file of its own: written through as it is.
    storage::result<storage::file> opened =
        storage::file::open(path_.c_str(), O_WRONLY | O_NOCTTY, 0);
    if (!opened.ok()) return opened.error;
    out_ = std::move(opened.value);
    if (::fstat(out_.fd(), &st) == 0 && S_ISREG(st.st_mode)) return out_.truncate(0);
    return storage::status::success();
}

storage::status output_target::begin_replacement(mode_t mode) {
    std::string temp = path_ + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return storage::status::failure("create a file beside", path_.c_str(), errno);
    temp_ = temp;
    watch_for_signals(temp_);
    out_ = storage::file(fd, path_.c_str());
    return out_.set_mode(mode);
}

storage::status output_target::commit() {
    if (temp_.empty()) return out_.close();
    if (storage::status s = out_.sync(); !s.ok()) return s;
    if (storage::status s = out_.close(); !s.ok()) return s;
    if (::rename(temp_.c_str(), path_.c_str()) < 0) {
        return storage::status::failure("replace", path_.c_str(), errno);
    }
    temp_.clear();
    stop_watching();
    // The rename lasts only once the folder is flushed.
    const std::string folder = storage::folder_of(path_);
    if (storage::status s = storage::sync_directory(folder.c_str()); !s.ok()) {
        return storage::status::failure("flush the folder of", path_.c_str(), s.err);
    }
    return storage::status::success();
}

}  // namespace report
