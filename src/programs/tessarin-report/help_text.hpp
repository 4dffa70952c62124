// What tessarin-report --help prints.
#pragma once

#include <optional>
#include <string>

#include "programs/tessarin-report/command_line.hpp"

namespace report {

// The whole program's help, or one command's: its options and the common ones.
std::string help_text(std::optional<command> what);

}  // namespace report
