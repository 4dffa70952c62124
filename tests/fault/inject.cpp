// Linked only into tessarin_faulty: wraps every entry of the storage seam so
// that a test can count the program's file system calls and make exactly one
// of them misbehave. Driven by the environment, read once at start-up:
//
//   TESSARIN_FAULT_LOG=FILE   appends "N op path" for each call N (from 1)
//   TESSARIN_FAULT_AT=N       the call that misbehaves
//   TESSARIN_FAULT_KIND=K     what it does (default fail):
//     fail         -1 with EIO (ENOSPC for write); close still closes
//     zero         write returns 0 and writes nothing
//     short        read or write moves only part of the bytes
//     torn         write stores half, and the next write fails with ENOSPC
//     eintr        -1 with EINTR before doing anything (close still closes)
//     kill-before  SIGKILL before the call is made
//     kill-after   SIGKILL right after it returned
//     signal       the signal TESSARIN_FAULT_SIGNAL numbers, to itself just
//                  before the call, which is then made
//     power-cut, power-cut-torn   the power goes before the call: the folder
//                  is left as a disk would hold it (power_cut.hpp)
//   TESSARIN_POWER_CUT_DISK=FILE   the disk carried from run to run
//                  (power_cut.hpp)
//
// The login settings file is read through the seam too; those calls are
// neither counted nor logged, so numbering starts with the first data file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "power_cut.hpp"
#include "storage/sys.hpp"

namespace {

enum class kind { fail, zero, short_io, torn, eintr, kill_before, kill_after, signal };

struct config {
    long at = 0;  // 0: nothing misbehaves
    kind what = kind::fail;
    int sig = 0;  // kind::signal
    int log_fd = -1;
    std::string settings_path;
};

config cfg;
storage::sys_table real;
long calls = 0;
bool fail_next_write = false;  // set by a torn write
std::map<int, std::string> fd_paths;
std::set<int> uncounted_fds;

void log_line(const std::string& line) {
    if (cfg.log_fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(cfg.log_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

const char* path_of(int fd) {
    auto it = fd_paths.find(fd);
    return it == fd_paths.end() ? "?" : it->second.c_str();
}

// Counts one call and says whether it is the one that misbehaves.
bool next_call(const char* op, const std::string& path) {
    ++calls;
    log_line(std::to_string(calls) + ' ' + op + ' ' + path + '\n');
    power_cut::before_call(calls);
    return calls == cfg.at;
}

[[noreturn]] void die() {
    ::kill(::getpid(), SIGKILL);
    std::abort();  // not reached
}

// Returns -1 with err set to e: the shape of every failing call.
int fail_with(int e) {
    errno = e;
    return -1;
}

// The common path for calls without a byte count: a chosen fault, or the
// real call (with a kill after it when asked).
template <class Call>
auto run(bool chosen, int fail_errno, bool eintr_possible, Call&& call) -> decltype(call()) {
    if (!chosen) return call();
    switch (cfg.what) {
        case kind::kill_before:
            die();
        case kind::kill_after: {
            auto r = call();
            die();
            return r;
        }
        case kind::eintr:
            if (eintr_possible) return fail_with(EINTR);
            return call();
        case kind::signal:
            // Held back while a change is under way, the signal waits for its end.
            ::kill(::getpid(), cfg.sig);
            return call();
        case kind::fail:
            return fail_with(fail_errno);
        default:
            return call();  // short, torn and zero only apply to byte counts
    }
}

int wrapped_open(const char* path, int flags, mode_t mode) {
    if (path == cfg.settings_path) {
        int fd = real.open(path, flags, mode);
        if (fd >= 0) uncounted_fds.insert(fd);
        return fd;
    }
    bool chosen = next_call("open", path);
    int fd = run(chosen, EIO, true, [&] { return real.open(path, flags, mode); });
    if (fd >= 0) {
        fd_paths[fd] = path;
        power_cut::opened(path, flags, fd);
    }
    return fd;
}

ssize_t wrapped_read(int fd, void* buf, size_t n) {
    if (uncounted_fds.count(fd) != 0) return real.read(fd, buf, n);
    bool chosen = next_call("read", path_of(fd));
    if (chosen && cfg.what == kind::short_io) return real.read(fd, buf, n < 5 ? n : 5);
    return run(chosen, EIO, true, [&] { return real.read(fd, buf, n); });
}

ssize_t wrapped_pread(int fd, void* buf, size_t n, off_t offset) {
    bool chosen = next_call("pread", path_of(fd));
    if (chosen && cfg.what == kind::short_io) return real.pread(fd, buf, n < 5 ? n : 5, offset);
    return run(chosen, EIO, true, [&] { return real.pread(fd, buf, n, offset); });
}

ssize_t wrapped_write(int fd, const void* buf, size_t n) {
    bool chosen = next_call("write", path_of(fd));
    if (fail_next_write) {
        fail_next_write = false;
        return fail_with(ENOSPC);
    }
    if (chosen && cfg.what == kind::zero) return 0;
    if (chosen && (cfg.what == kind::short_io || cfg.what == kind::torn)) {
        // A single byte cannot be cut; a torn write of one byte is a full disk.
        if (n < 2) return cfg.what == kind::torn ? fail_with(ENOSPC) : real.write(fd, buf, n);
        if (cfg.what == kind::torn) fail_next_write = true;
        return real.write(fd, buf, n / 2);
    }
    return run(chosen, ENOSPC, true, [&] { return real.write(fd, buf, n); });
}

int wrapped_fsync(int fd) {
    bool chosen = next_call("fsync", path_of(fd));
    int r = run(chosen, EIO, true, [&] { return real.fsync(fd); });
    if (r == 0) power_cut::synced(fd);
    return r;
}

int wrapped_ftruncate(int fd, off_t length) {
    bool chosen = next_call("ftruncate", path_of(fd));
    return run(chosen, EIO, true, [&] { return real.ftruncate(fd, length); });
}

int wrapped_fstat(int fd, struct stat* st) {
    if (uncounted_fds.count(fd) != 0) return real.fstat(fd, st);
    bool chosen = next_call("fstat", path_of(fd));
    return run(chosen, EIO, false, [&] { return real.fstat(fd, st); });
}

int wrapped_fchmod(int fd, mode_t mode) {
    bool chosen = next_call("fchmod", path_of(fd));
    return run(chosen, EIO, true, [&] { return real.fchmod(fd, mode); });
}

int wrapped_fchown(int fd, uid_t owner, gid_t group) {
    bool chosen = next_call("fchown", path_of(fd));
    return run(chosen, EIO, false, [&] { return real.fchown(fd, owner, group); });
}

// A failing flock says EIO: not ENOLCK, which would let the change go on
// unlocked, as it must on a file system without locks.
int wrapped_flock(int fd, int operation) {
    bool chosen = next_call("flock", path_of(fd));
    return run(chosen, EIO, true, [&] { return real.flock(fd, operation); });
}

int wrapped_rename(const char* from, const char* to) {
    bool chosen = next_call("rename", std::string(from) + ' ' + to);
    int r = run(chosen, EIO, false, [&] { return real.rename(from, to); });
    if (r == 0) power_cut::renamed(from, to);
    return r;
}

int wrapped_unlink(const char* path) {
    bool chosen = next_call("unlink", path);
    int r = run(chosen, EIO, false, [&] { return real.unlink(path); });
    if (r == 0) power_cut::unlinked(path);
    return r;
}

int wrapped_close(int fd) {
    if (uncounted_fds.erase(fd) != 0) return real.close(fd);
    std::string path = path_of(fd);
    fd_paths.erase(fd);
    power_cut::closing(fd);
    bool chosen = next_call("close", path);
    if (chosen && (cfg.what == kind::fail || cfg.what == kind::eintr)) {
        // Linux releases the descriptor whatever close reports.
        (void)real.close(fd);
        return fail_with(cfg.what == kind::fail ? EIO : EINTR);
    }
    return run(chosen, EIO, false, [&] { return real.close(fd); });
}

// name in the folder open at dir.
std::string path_in(int dir, const char* name) {
    std::string path = path_of(dir);
    if (!path.ends_with('/')) path += '/';
    return path + name;
}

// The calls that look at a name: a failure is EIO, as a disk gives it.
int wrapped_stat(const char* path, struct stat* st) {
    if (path == cfg.settings_path) return real.stat(path, st);
    bool chosen = next_call("stat", path);
    return run(chosen, EIO, false, [&] { return real.stat(path, st); });
}

int wrapped_lstat(const char* path, struct stat* st) {
    if (path == cfg.settings_path) return real.lstat(path, st);
    bool chosen = next_call("lstat", path);
    return run(chosen, EIO, false, [&] { return real.lstat(path, st); });
}

int wrapped_fstatat(int dir, const char* name, struct stat* st, int flags) {
    bool chosen = next_call("fstatat", path_in(dir, name));
    return run(chosen, EIO, false, [&] { return real.fstatat(dir, name, st, flags); });
}

int wrapped_openat(int dir, const char* name, int flags, mode_t mode) {
    const std::string path = path_in(dir, name);
    bool chosen = next_call("openat", path);
    int fd = run(chosen, EIO, true, [&] { return real.openat(dir, name, flags, mode); });
    if (fd >= 0) fd_paths[fd] = path;
    return fd;
}

ssize_t wrapped_readlink(const char* path, char* buf, size_t n) {
    bool chosen = next_call("readlink", path);
    return run(chosen, EIO, false, [&] { return real.readlink(path, buf, n); });
}

ssize_t wrapped_readlinkat(int dir, const char* name, char* buf, size_t n) {
    bool chosen = next_call("readlinkat", path_in(dir, name));
    return run(chosen, EIO, false, [&] { return real.readlinkat(dir, name, buf, n); });
}

char* wrapped_realpath(const char* path) {
    bool chosen = next_call("realpath", path);
    char* resolved = nullptr;
    const int r = run(chosen, EIO, false, [&] {
        resolved = real.realpath(path);
        return resolved != nullptr ? 0 : -1;
    });
    return r == 0 ? resolved : nullptr;
}

int wrapped_access(const char* path, int mode) {
    bool chosen = next_call("access", path);
    return run(chosen, EIO, false, [&] { return real.access(path, mode); });
}

char* wrapped_getcwd() {
    bool chosen = next_call("getcwd", ".");
    char* path = nullptr;
    const int r = run(chosen, EIO, false, [&] {
        path = real.getcwd();
        return path != nullptr ? 0 : -1;
    });
    return r == 0 ? path : nullptr;
}

int wrapped_fcntl(int fd, int command, int argument) {
    bool chosen = next_call("fcntl", path_of(fd));
    int r = run(chosen, EIO, false, [&] { return real.fcntl(fd, command, argument); });
    if (r >= 0 && command == F_DUPFD_CLOEXEC) fd_paths[r] = path_of(fd);
    return r;
}

kind parse_kind(const char* text) {
    if (std::strcmp(text, "signal") == 0) {
        const char* number = std::getenv("TESSARIN_FAULT_SIGNAL");
        cfg.sig = number != nullptr ? std::atoi(number) : 0;
        if (cfg.sig <= 0 || cfg.sig >= NSIG) {
            std::fprintf(stderr, "tessarin_faulty: no signal in TESSARIN_FAULT_SIGNAL\n");
            std::exit(2);
        }
        return kind::signal;
    }
    static const std::map<std::string, kind> names = {
        {"fail", kind::fail},
        {"zero", kind::zero},
        {"short", kind::short_io},
        {"torn", kind::torn},
        {"eintr", kind::eintr},
        {"kill-before", kind::kill_before},
        {"kill-after", kind::kill_after},
    };
    auto it = names.find(text);
    if (it == names.end()) {
        std::fprintf(stderr, "tessarin_faulty: unknown TESSARIN_FAULT_KIND %s\n", text);
        std::exit(2);
    }
    return it->second;
}

struct install {
    install() {
        if (const char* at = std::getenv("TESSARIN_FAULT_AT")) cfg.at = std::atol(at);
        if (const char* log = std::getenv("TESSARIN_FAULT_LOG"); log && *log) {
            cfg.log_fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
        const char* settings = std::getenv("TESSARIN_CONFIG");
        cfg.settings_path = settings != nullptr && settings[0] != '\0' ? settings : "tessarin.conf";
        if (const char* disk = std::getenv("TESSARIN_POWER_CUT_DISK"); disk && *disk)
            power_cut::carry(disk, cfg.settings_path);
        if (const char* what = std::getenv("TESSARIN_FAULT_KIND"); what && *what) {
            // The model makes the cut itself; no call misbehaves.
            if (power_cut::take(what, cfg.at, cfg.settings_path))
                cfg.at = 0;
            else
                cfg.what = parse_kind(what);
        }

        fd_paths[STDIN_FILENO] = "standard input";
        fd_paths[STDOUT_FILENO] = "standard output";
        fd_paths[STDERR_FILENO] = "standard error";
        real = storage::real_sys();
        storage::sys_table& t = storage::sys();
        t.open = wrapped_open;
        t.read = wrapped_read;
        t.pread = wrapped_pread;
        t.write = wrapped_write;
        t.fsync = wrapped_fsync;
        t.ftruncate = wrapped_ftruncate;
        t.fstat = wrapped_fstat;
        t.fchmod = wrapped_fchmod;
        t.fchown = wrapped_fchown;
        t.flock = wrapped_flock;
        t.rename = wrapped_rename;
        t.unlink = wrapped_unlink;
        t.close = wrapped_close;
        t.stat = wrapped_stat;
        t.lstat = wrapped_lstat;
        t.fstatat = wrapped_fstatat;
        t.openat = wrapped_openat;
        t.readlink = wrapped_readlink;
        t.readlinkat = wrapped_readlinkat;
        t.realpath = wrapped_realpath;
        t.access = wrapped_access;
        t.fcntl = wrapped_fcntl;
        t.getcwd = wrapped_getcwd;
    }
};

const install installed;

}  // namespace
