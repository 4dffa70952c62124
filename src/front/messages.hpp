// What the programs say on standard error, one line each and in one shape:
// "PROGRAM: FILE: what is wrong; what was not done", FILE named as the
// caller gave it. So the same fault reads the same in every program.
#pragma once

#include <string>
#include <string_view>

#include "storage/status.hpp"

namespace front {

// Writes "PROGRAM: text" and a line end to standard error.
void complain(std::string_view text);

// What went wrong with a file: "d/cust.txt: cannot read: Input/output
// error", "d/cust.txt: is not a plain file".
std::string fault_text(const storage::status& s);

// fault_text(s) and "; not_done" (left out when not_done is empty), said.
void complain(const storage::status& s, std::string_view not_done);

// s with its file named under folder, for a program that works in the
// folder it was given: "cust.txt" in "d" is "d/cust.txt", the folder
// itself (".") is "d".
storage::status in_folder(storage::status s, const std::string& folder);

// "cust.txt" in "d" is "d/cust.txt"; in "" it stays "cust.txt".
std::string path_in(const std::string& folder, const std::string& name);

// A failed call on the file given, named as the caller gave it (a link
// rather than the file it leads to). A refusal keeps its own name: it may
// be a link met on the way.
storage::status named(storage::status s, const std::string& given);

// What a failed output leaves, in the words every program uses: nothing
// written; or, for a file that was there, "FILE is unchanged"; or, once the
// new file has its name but its folder could not be flushed, not_lasting.
inline constexpr const char* nothing_written = "nothing written";
inline constexpr const char* not_lasting = "written, but it may not survive a power cut";
std::string output_left(const std::string& file, bool file_was_there);

// A wrong command line: the complaint, then "PROGRAM: try 'PROGRAM
// --help'"; the usage status.
int usage_error(std::string_view complaint);

}  // namespace front
