// The command line of tessarin-import:
//   tessarin-import [-C DIR] [-n] [-O txt|csv|json] [--again] [--new] customers|bills FILE
// with -h/--help and --version; options before or after the words.
#pragma once

#include <string>

#include "front/command_line.hpp"
#include "import/sheet_rows.hpp"
#include "report/formats/table.hpp"

namespace import {

struct invocation {
    sheet_kind kind = sheet_kind::customers;
    std::string sheet;   // FILE as given; "-" is standard input
    std::string folder;  // -C; empty for the current folder
    bool dry_run = false;
    bool again = false;  // made even if the file already holds them
    report::format output = report::format::txt;
    bool new_register = false;  // the folder may hold no register yet
};

// inv.folder is filled in whatever the outcome, as far as -C was read.
front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer);

}  // namespace import
