// Where a file written by name lands. A plain file there is replaced whole
// (whole_file.hpp); a symbolic link leads to the file that is replaced, so
// the link stays as it is, but only a link that may be followed
// (output_links.hpp); standard output, a FIFO or a device is written as a
// stream; a name with nothing there becomes a new file.
#pragma once

#include <string>

#include "storage/file.hpp"
#include "storage/result.hpp"

namespace storage {

enum class place_kind { new_file, plain_file, stream, standard_output };

struct write_place {
    place_kind kind = place_kind::new_file;
    // The name to write: the one given, or past a link the file it leads to.
    std::string path;
    file_identity identity{};  // of the plain file
};

// Looks at path; a link to nothing is refused (error_kind::dangling_link),
// and so is one that may not be followed (error_kind::untrusted_link).
result<write_place> place_of(const std::string& path);

// Opens a stream place to write to it as it is.
result<file> open_stream(const std::string& path);

}  // namespace storage
