// Whether what a program writes would land in a file of the register: its
// output (-o), standard output or standard error. The shell opens a
// redirection before the program starts, so `tessarin >> cust.txt` would
// add the screen's text to the customers as records. Every name of the
// register's table counts, the transient ones too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace storage {

// Where a program looks for the register its output must not reach.
struct register_scope {
    // Its register's folder, for a program that works in one ("": the
    // current one, its files named by their bare names): a file there at a
    // register name, by any name or link that leads to it, and a register
    // name there not yet taken.
    std::optional<std::string> folder;
    // For a program without -C: a file at a register name in any folder
    // that holds a register.
    bool names_anywhere = false;
};

// Whether anything is at a data file's name in folder; a name that cannot
// be looked at counts.
bool holds_register(const std::string& folder);

// The register file path leads to, as named in messages (path itself), if
// it leads to one.
std::optional<std::string> register_file_at(const std::string& path, const register_scope& scope);

// The register file the open descriptor fd writes to, if it does: named by
// the register's path, or by the name the system gives the open file.
std::optional<std::string> register_file_behind(int fd, const register_scope& scope);

// Where a refusal of the standard streams is said when standard error
// cannot take it.
enum class refusal_fallback { none, standard_output };

// Refuses standard output and standard error on a register file: true when
// one is, said as "PROGRAM: standard output is FILE, ..." on standard error,
// or (fallback) standard output, whichever is not itself such a file.
bool refuse_streams_onto_register(std::string_view program, const register_scope& scope,
                                  refusal_fallback fallback = refusal_fallback::none);

}  // namespace storage
