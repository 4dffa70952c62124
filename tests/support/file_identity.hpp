// Who a file belongs to and what it lets others do: its permission bits,
// owner and group, as the tests of shared folders and replacements compare
// them.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>

namespace support {

struct file_identity {
    mode_t mode;  // the permission bits, set-ID and sticky included
    uid_t owner;
    gid_t group;
    bool operator==(const file_identity&) const = default;
};

// "mode 640, owner 0, group 61100", for Google Test's messages.
void PrintTo(const file_identity& id, std::ostream* os);

// The identity of the file at path itself (a link is not followed).
file_identity identity_of(const std::string& path);

// An id that names no user and no group on this machine, so that a program
// shows it as a number: the n-th such from 61000 up, looked up when first
// asked for and the same for the rest of the run. The tests give files to
// such owners and groups; they need no account.
id_t unnamed_id(unsigned n);

// Gives the file at path that owner, group and mode; the mode after the
// owner, since a change of owner may clear set-ID bits.
void give_identity(const std::string& path, const file_identity& id);

}  // namespace support
