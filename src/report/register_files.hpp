// Whether an open file is one of the register's: standard output that the
// shell opened on the customer file (an append with `>>`) must not get a
// report, just as -o naming it does not.
#pragma once

#include <optional>
#include <string>

#include "report/register_snapshot.hpp"

namespace report {

// The register's path that names the same plain file as fd (by this name,
// a second name or a link at the register's name), if one does. Every name
// of the register's table counts, the transient ones too.
std::optional<std::string> register_file_at(int fd, const register_paths& reg);

}  // namespace report
