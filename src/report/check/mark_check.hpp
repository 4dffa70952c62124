// The mark of a correction, looked at beside the customer file: a mark
// that tessarin-edit wrote and whose customer already shows its change is
// named with the command that finishes it; anything else at its name is
// no mark, and its bytes are never shown nor taken for a command.
#pragma once

#include "report/check/check_records.hpp"
#include "report/check/findings.hpp"
#include "storage/edit_mark.hpp"
#include "storage/status.hpp"

namespace report {

// path is the mark's name as findings name it; customers is null when the
// customer file was not read whole. A read that failed is handed back.
[[nodiscard]] storage::status check_mark(findings& found, const char* path,
                                         const storage::mark_reading& mark,
                                         const known_customers* customers);

}  // namespace report
