// Whether the settings file may be believed. Whoever may change it decides
// who logs in, and whoever may read it may try passwords on its hash at
// leisure. So it must be a plain file (a link is followed and its target
// judged), no one but its owner may write it, others may not read it, and
// its owner is the user running the program or root. Several clerks share
// one file owned by root, with their group and mode 0640.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace login {

struct distrust {
    std::string problem;  // what is wrong, naming nothing but the file's state
    std::string mend;     // the command that mends it, for path
};

// What fstat says of the file at path, judged for user; nothing when it may
// be trusted.
std::optional<distrust> distrust_of(const struct stat& st, uid_t user, const std::string& path);

}  // namespace login
