// Whether an open file is one of the register's: standard output that the
// shell opened on "cust.txt" (`>> cust.txt`) must not get a report, just as
// `-o cust.txt` does not.
#pragma once

#include <optional>
#include <string>

#include "report/register_snapshot.hpp"

namespace report {

// The register's path that names the same plain file as fd (by this name,
// a second name or a link at the register's name), if one does. Every name
// of the register counts: the four data files and the transient ones.
std::optional<std::string> register_file_at(int fd, const register_paths& reg);

}  // namespace report
