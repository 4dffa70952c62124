// One run of tessarin-report, from a parsed command line to its exit
// status: 0 done (check: nothing found), 1 a file could not be read or
// written, or memory ran out (check: something found), 2 a usage error.
#pragma once

#include <string>

#include "programs/tessarin-report/command_line.hpp"

namespace report {

int run(const invocation& inv);

// Writes the help or the version text to standard output.
int answer(const std::string& text);

}  // namespace report
