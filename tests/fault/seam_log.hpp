// The call log tessarin_faulty writes: one line "N op path" per call of the
// storage seam, numbered from 1 in the order the program made them.
#pragma once

#include <string>
#include <vector>

namespace fault {

struct seam_call {
    long index = 0;
    std::string op;    // open, read, pread, write, fsync, ftruncate, fstat, fchmod, fchown,
                       // rename, unlink, close, flock; the looks of is_look
    std::string path;  // the file (for rename: "from to")
};

std::vector<seam_call> read_seam_log(const std::string& log_path);

// "12 fsync cus.txt.new"
std::string describe(const seam_call& call);

// The fault kinds that make sense for a call: every call can fail; calls
// that move bytes can also be cut short, and those that POSIX lets be
// interrupted can return EINTR; any call can be the last before a SIGKILL.
std::vector<std::string> kinds_for(const seam_call& call);

// Whether the call only looks at a name or a descriptor, changing nothing:
// stat, lstat, fstatat, readlink, readlinkat, realpath, access, fcntl,
// getcwd, and
// an fstat of a standard stream.
bool is_look(const seam_call& call);

}  // namespace fault
