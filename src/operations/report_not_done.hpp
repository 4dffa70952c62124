// The text an operation writes when a file operation fails: it says what
// was not done and why, so that no failure passes for success.
#pragma once

#include "console/output.hpp"
#include "storage/status.hpp"

namespace operations {

// Writes "\n Error! <not_done> (<cause>)."
void report_not_done(console::output& out, const char* not_done, const storage::status& cause);

}  // namespace operations
