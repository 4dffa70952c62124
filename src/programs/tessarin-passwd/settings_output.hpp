// Where the settings go: standard output, or a file replaced whole
// (storage/whole_file.hpp), so a failed run leaves no file, and an old one
// as it was. Through a link, the file it leads to is replaced and the link
// stays; a FIFO or a device is written as it is.
#pragma once

#include <string>
#include <string_view>

namespace passwd {

// Whether the settings can be written to path; false with the reason in
// error. Asked before the password, so nobody types it for nothing.
bool output_possible(const std::string& path, std::string& error);

bool write_to_standard_output(std::string_view text, std::string& error);

// path gets exactly text. An old file keeps its owner (where it may be
// set) and group, and its permission bits when the settings trust would
// accept them (else 0600); a new one is 0600.
bool replace_file(const std::string& path, std::string_view text, std::string& error);

}  // namespace passwd
