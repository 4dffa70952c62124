// Whether the settings file may be believed. Whoever may change it decides
// who logs in, and whoever may read it may try passwords on its hash at
// leisure. So it must be a plain file (a link is followed and its target
// judged), no one but its owner may write it, others may not read it, and
// its owner is the user running the program or root. Several clerks share
// one file owned by root, with their group and mode 0640. Whoever may
// change a folder on the way to it may put another file in its place, so
// the folder of the file, and of every link that leads to it, may be
// changed by no one but the file's owner and root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace login {

struct distrust {
    std::string problem;  // what is wrong, naming nothing but the file's state
    std::string advice;   // the whole advice, for path, ending with a line end
};

// What fstat says of the file at path, judged for user; nothing when it may
// be trusted.
std::optional<distrust> distrust_of(const struct stat& st, uid_t user, const std::string& path);

// Something else than a plain file at path.
distrust not_a_plain_file(const std::string& path);

// Whether no one but the owner may write, and others may not read.
bool trusted_bits(mode_t mode);

// The bits that mend an untrusted mode: 0640 when the group had any access
// (the file is shared by a group), else 0600.
mode_t mended_bits(mode_t mode);

// What stat says of a folder holding a file owned by file_owner (or a link
// to it): what is wrong with it ("may be changed by its group (mode
// 2770)", "belongs to user 1001"); nothing when only file_owner and root
// may change it. A sticky folder counts as writable by those its bits say.
std::optional<std::string> folder_distrust(const struct stat& folder, uid_t file_owner);

// "0640"
std::string octal(mode_t mode);

}  // namespace login
