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

// The file path leads to: path itself, or a link's target.
std::string written_path(const std::string& path);

// path (through a link: its target) gets exactly text. A new file is mode
// 0600; one written over keeps the old one's group, owner (as root) and
// bits, but bits the settings would be refused for (notice then says so);
// if its group cannot be kept, the old file stays.
bool replace_file(const std::string& path, std::string_view text, std::string& error,
                  std::string& notice);

}  // namespace passwd
