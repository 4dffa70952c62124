// What the programs' command lines share, so that they speak alike: the
// message for a long option getopt_long could not take, and the reading of
// a number given on the command line.
#pragma once

#include <getopt.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// "unknown option --bogus", or "option --o is ambiguous (--one, --other)"
// when what was typed starts more than one of long_options (ended by an
// entry with no name).
std::string long_option_trouble(std::string_view word, const struct option* long_options);

// A decimal number in the int32 range: digits, a minus before them for one
// below zero, and nothing else; else the complaint, naming what was typed
// ("--bill: 12x is not a number").
std::optional<std::string> read_number(std::string_view named, const std::string& text,
                                       std::int32_t& out);

// Whether word begins as a number with a minus does ("-5", "-2.5"), which
// getopt takes for options: their messages say where such a number goes.
bool is_negative_number(std::string_view word);

}  // namespace cli
