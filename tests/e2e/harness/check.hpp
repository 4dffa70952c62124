// Compares one run with what its case expects and says every difference.
#pragma once

#include <string>
#include <vector>

#include "run.hpp"
#include "support/scratch_folder.hpp"
#include "transcript.hpp"

namespace e2e {

// before: every file placed before the run, the settings file included.
std::vector<std::string> compare(const test_case& c, const std::vector<expected_file>& before,
                                 const run_result& run, const support::folder_snapshot& after);

}  // namespace e2e
