// The links on the way to a file a program writes by name (-o). In a folder
// that others may write, a link another user put there could lead the
// program into the caller's own files (a shell's start-up file, say). So a
// link is followed only when it belongs to the caller, to root or to the
// owner of the folder it stands in, or when that folder may be written by
// nobody but its owner (and root): the kernel's rule for links in sticky
// folders, for every folder and every link met on the way.
#pragma once

#include <string>

#include "storage/result.hpp"

namespace storage {

struct followed_path {
    // path with every link on the way followed, from the root; path as it
    // was given when there was none.
    std::string path;
    // A link of the system's own (/proc/self/fd/N) that only the kernel can
    // follow was met, every link before it allowed: path is as given.
    bool left_to_kernel = false;
};

// Follows path's links. Refused: a link not to be followed
// (error_kind::untrusted_link, naming the link), and a last name that leads
// through links to nothing (error_kind::dangling_link, naming path).
result<followed_path> follow_output_links(const std::string& path);

}  // namespace storage
