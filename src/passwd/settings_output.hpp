// Where the settings go with -o: a file replaced whole
// (storage/whole_file.hpp), so a failed run leaves no file, and an old one
// as it was. Through a link, the file it leads to is replaced and the link
// stays; a FIFO, a device or standard output is written as it is. What
// goes wrong is put the programs' one way, the file named as it was given:
// "office.conf: cannot write: No space left on device; office.conf is
// unchanged".
#pragma once

#include <string>
#include <string_view>

namespace passwd {

// Whether the settings can be written to path; false with the reason in
// error. Asked before the password, so nobody types it for nothing.
bool output_possible(const std::string& path, std::string& error);

// path (through a link: its target) gets exactly text. A new file is mode
// 0600; one written over keeps the old one's group, owner (as root) and
// bits, but bits the settings would be refused for (notice then says so);
// if its group cannot be kept, the old file stays.
bool replace_file(const std::string& path, std::string_view text, std::string& error,
                  std::string& notice);

}  // namespace passwd
