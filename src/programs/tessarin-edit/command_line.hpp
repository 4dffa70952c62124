// The command line of tessarin-edit:
//   tessarin-edit [-C DIR] rename N NAME
//   tessarin-edit [-C DIR] reprice N PRICE [--bills]
//   tessarin-edit [-C DIR] remove N
//   tessarin-edit [-C DIR] restore N
// with -n/--dry-run, -h/--help and --version before or after the command,
// read as every program reads its own (front/command_line.hpp).
#pragma once

#include <string>

#include "edit/customer_edit.hpp"
#include "front/command_line.hpp"

namespace edit {

struct invocation {
    request what;
    std::string folder;  // -C; empty for the current folder
    // The same correction as words for a shell, to finish it if cut short.
    std::string again;
    // The words for a shell that start tessarin-edit in the same folder.
    std::string program;
};

// run: inv holds what to do. inv.folder is filled in whatever the outcome,
// as far as -C was read.
front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer);

}  // namespace edit
