// Where the settings go: standard output, or a file replaced whole. The
// file is written under a temporary name beside it and renamed over it once
// complete and on disk, so a failed run leaves no file, and an old one as it
// was.
#pragma once

#include <string>
#include <string_view>

namespace passwd {

// Whether a file can be made in the folder of path; false with the reason
// in error. Asked before the password, so nobody types it for nothing.
bool folder_writable(const std::string& path, std::string& error);

bool write_to_standard_output(std::string_view text, std::string& error);

// path gets exactly text, mode 0600.
bool replace_file(const std::string& path, std::string_view text, std::string& error);

}  // namespace passwd
