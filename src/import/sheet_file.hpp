// A sheet's bytes, read whole before the folder lock is taken, so that the
// lock is never held while input is awaited. "-" is standard input, whose
// wait for a non-blocking descriptor is the streams' own.
#pragma once

#include <string>

#include "storage/result.hpp"

namespace import {

// How messages name the sheet: as given, "standard input" for "-".
std::string sheet_name(const std::string& given);

storage::result<std::string> read_sheet_file(const std::string& given);

}  // namespace import
