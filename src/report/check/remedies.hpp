// The commands that check gives as remedies, written as the user would
// type them in the folder where the report was started. A remedy either
// holds one command, in backticks, that mends what was found when run as
// printed, or holds none and says why: nothing to do, whom to ask, a
// backup, a new register.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/check/findings.hpp"

namespace report {

// Where no command can know what the record held.
inline constexpr std::string_view ask_or_restore =
    "ask who changed it by hand, or restore it from a backup";

// `flock DIR sh -c 'SCRIPT'`, each "%F" in script standing for file; a file
// whose name a shell would take apart is passed as the script's argument.
std::string under_lock(const advice& words, std::string_view script, std::string_view file);

// `tessarin-edit rename N NAME`, with the name itself when it can be typed
// as it is (valid UTF-8 without controls), else the word NAME.
std::string rename_command(const advice& words, std::int32_t number, std::string_view name);

// `tessarin-edit remove N`.
std::string remove_command(const advice& words, std::int32_t number);

// `tessarin-edit restore N`, N from 1 up.
std::string restore_command(const advice& words, std::int32_t number);

}  // namespace report
