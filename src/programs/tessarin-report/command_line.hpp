// The command line of tessarin-report:
//   tessarin-report [-C DIR] customers [--name TEXT] [--decimals D]
//   tessarin-report [-C DIR] bills [--customer N] [--bill N] [--from N] [--to M]
//                                  [--name TEXT] [--decimals D]
//   tessarin-report [-C DIR] summary [--from N] [--to M] [--decimals D]
//   tessarin-report [-C DIR] check
// with -O/--output-format txt|csv|json, -o/--output-file FILE, -h/--help and
// --version before or after the command, read as every program reads its
// own (front/command_line.hpp).
#pragma once

#include <optional>
#include <string>

#include "front/command_line.hpp"
#include "report/formats/table.hpp"
#include "report/listings.hpp"
#include "report/summary.hpp"

namespace report {

enum class command { customers, bills, summary, check };

struct invocation {
    command what = command::check;
    std::string folder;  // -C; empty for the current folder
    format output_format = format::txt;
    std::optional<std::string> output_file;  // -o; relative to where the program started
    int decimals = shown_decimals;           // of prices and totals
    customer_filter customers;
    bill_filter bills;
    summary_filter summary;
};

// run: inv holds what to do. inv.folder is filled in for an answer too, so
// that its output can be checked like a report's.
front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer);

}  // namespace report
