// The command line of tessarin-report:
//   tessarin-report [-C DIR] customers [--name TEXT]
//   tessarin-report [-C DIR] bills [--customer N] [--bill N]
//   tessarin-report [-C DIR] check
// with -O/--output-format txt|csv|json, -o/--output-file FILE, -h/--help and
// --version before or after the command.
#pragma once

#include <optional>
#include <string>

#include "report/formats/table.hpp"
#include "report/listings.hpp"

namespace report {

enum class command { customers, bills, check };

struct invocation {
    command what = command::check;
    std::string folder;  // -C; empty for the current folder
    format output_format = format::txt;
    std::optional<std::string> output_file;  // -o; relative to where the program started
    customer_filter customers;
    bill_filter bills;
};

enum class parse_outcome {
    run,      // inv holds what to do
    done,     // help or the version was written to standard output
    misused,  // what was wrong was said on standard error
};

parse_outcome parse_command_line(int argc, char** argv, invocation& inv);

// A decimal 32-bit number, as a number option takes it: an optional minus
// sign and digits, nothing else.
std::optional<std::int32_t> parse_number_option(const std::string& text);

}  // namespace report
