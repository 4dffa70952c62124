// What a settings file written over an old one keeps of it. An office's
// file is root's, of the clerks' group, mode 0640: a renewed password must
// leave it so, or every clerk is shut out. Bits Tessarin would refuse are
// not kept; the file then gets 0640 if its group had any access, else 0600.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "storage/file.hpp"

namespace passwd {

struct settings_identity {
    mode_t mode = 0600;
    uid_t owner = static_cast<uid_t>(-1);  // -1: as made
    gid_t group = static_cast<gid_t>(-1);
    std::string notice;  // for the operator when the bits were not kept
};

// For the file at path, old the one there (nothing: there was none),
// written by a process of effective user euid.
settings_identity identity_for(const std::string& path,
                               const std::optional<storage::file_identity>& old, uid_t euid);

}  // namespace passwd
