// The command line of tessarin-edit:
//   tessarin-edit [-C DIR] rename N NAME
//   tessarin-edit [-C DIR] reprice N PRICE [--bills]
//   tessarin-edit [-C DIR] remove N
//   tessarin-edit [-C DIR] restore N
// with -n/--dry-run, -h/--help and --version before or after the command.
// Read with getopt_long, as tessarin-report's; every message is the
// program's own.
#pragma once

#include <string>

#include "edit/customer_edit.hpp"

namespace edit {

struct invocation {
    request what;
    std::string folder;  // -C; empty for the current folder
    // The same correction as words for a shell, to finish it if cut short.
    std::string again;
    // The listing of the customer's bills, as words for a shell.
    std::string list_bills;
};

enum class parse_outcome {
    run,      // inv holds what to do
    answer,   // the help or the version is in the answer, for standard output
    misused,  // the complaint is in the answer, for standard error
};

parse_outcome parse_command_line(int argc, char** argv, invocation& inv, std::string& answer);

}  // namespace edit
