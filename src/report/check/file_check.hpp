// A data file looked at as a file, apart from what it holds: a second name
// (a hard link), which the program's replacements split from it; in a
// folder its group shares, a group or bits that shut a clerk out; and a
// set-ID, sticky or execute bit, which makes a program of it.
#pragma once

#include <sys/types.h>

#include <optional>

#include "report/check/findings.hpp"
#include "report/register_snapshot.hpp"

namespace report {

// f is open; shared_by is the folder's group when the folder is shared.
void check_file_itself(findings& found, const snapshot_file& f, std::optional<gid_t> shared_by);

}  // namespace report
