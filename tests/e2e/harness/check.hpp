// Compares one run with what its case expects and says every difference.
#pragma once

#include <string>
#include <vector>

#include "run.hpp"
#include "transcript.hpp"
#include "workdir.hpp"

namespace e2e {

// before: every file placed before the run, the settings file included.
std::vector<std::string> compare(const test_case& c, const std::vector<file_spec>& before,
                                 const run_result& run, const folder_state& after);

}  // namespace e2e
