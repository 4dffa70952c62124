// The commands that check gives as remedies, written as the user would
// type them in the folder where the report was started.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/check/findings.hpp"

namespace report {

// `flock DIR sh -c 'SCRIPT'`, each "%F" in script standing for file; a file
// whose name a shell would take apart is passed as the script's argument.
std::string under_lock(const advice& words, std::string_view script, std::string_view file);

// `tessarin-edit rename N NAME`, with the name itself when it can be typed
// as it is (valid UTF-8 without controls), else the word NAME.
std::string rename_command(const advice& words, std::int32_t number, std::string_view name);

}  // namespace report
