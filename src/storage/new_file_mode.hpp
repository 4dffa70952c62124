// The mode of a data file the program makes anew. Clerks who are separate
// users share a folder by giving it their group and the set-group-ID bit
// (every file made in it then gets that group); there a new file must be
// readable and writable by the group whatever the maker's umask, or the
// next clerk is shut out of it. Elsewhere a new file gets what
// open(..., 0666) gives under the umask.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace storage {

// Set-group-ID, writable by its group and not by others.
bool is_shared_folder(const struct stat& folder);

// Whether the folder holding path is shared; false when it cannot be
// examined, so such a file gets no more than the umask allows.
bool in_shared_folder(const char* path);

// 0666 less the umask; in a shared folder plus 0660.
mode_t new_file_mode(const char* path);

}  // namespace storage
