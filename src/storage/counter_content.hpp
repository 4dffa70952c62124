// A counter file's content judged strictly: sound is the number the program
// reads with nothing after it but blanks and line ends ("7", " 7", "+7",
// "7\r\n"); anything else is damaged ("1e3", "7x", "7 8", "-3", ""), even
// where the program still reads a number from its first digits. check
// reports a damaged counter, and a restored customer number is held
// against a sound one only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/file.hpp"
#include "storage/result.hpp"

namespace storage {

struct counter_content {
    std::string first;                  // its first bytes, as many as the program reads
    bool whole = true;                  // first is all of the file
    std::optional<std::int32_t> sound;  // the number, when the counter is sound
};

// Reads the open counter from where it stands, to its end: a huge file is
// read in pieces and takes no memory.
result<counter_content> read_counter_content(file& f);

}  // namespace storage
