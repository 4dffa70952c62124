// The mark of a correction that changes two files. It stands at its name
// from before the customer file is replaced until the bill file is, so a
// cut between the two is seen, and a customer's new price with its old
// bills is not taken for a sound register. It holds data, never a command:
// one line, "rename N NAME" with the name in C escapes within double
// quotes, or "reprice N PRICE" (for the bills too). Whoever reads it parses
// it strictly, and builds the command that finishes it from what it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/records.hpp"
#include "storage/status.hpp"

namespace storage {

// A mark is far shorter; a longer file is not one, and is not read further.
inline constexpr std::size_t edit_mark_limit = 4096;

enum class mark_kind { rename, reprice };

struct edit_mark {
    mark_kind what = mark_kind::rename;
    std::int32_t customer = 0;
    name_field name{};  // rename: the name as stored
    float price = 0;    // reprice: the customer's and its bills'
};

// The mark's line, its line end included.
std::string mark_line(const edit_mark& m);

// The mark that bytes hold, only when they are exactly a line that
// mark_line gives for a correction tessarin-edit makes (a name of at most
// 19 bytes with no zero byte or line end, a finite price).
std::optional<edit_mark> parse_mark(std::string_view bytes);

// Whether the customer record already holds the mark's new value.
bool shows_mark(const edit_mark& m, const customer& c);

// program (the words that start tessarin-edit, quoted for a shell) with
// the correction the mark stands for, its words quoted for a shell.
std::string finishing_command(std::string_view program, const edit_mark& m);

struct mark_reading {
    bool present = false;                // something is at the name
    bool plain = true;                   // it is a plain file
    bool folder = false;                 // it is a directory
    status problem = status::success();  // it could not be looked at or read
    std::string bytes;                   // a plain file's, at most one past the limit
};

// Reads the mark at path without following a link or waiting at a FIFO.
mark_reading read_mark(const char* path);

// Makes the mark at path afresh (never through a link), flushes it, then
// the folder, so it lasts before the customer file is replaced. On failure
// what was made is removed again.
[[nodiscard]] status write_mark(const char* path, const edit_mark& m);

// Removes the mark at path and flushes the folder.
[[nodiscard]] status remove_mark(const char* path);

}  // namespace storage
