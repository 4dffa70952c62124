// What the folder may hold after a power cut in the middle of a scenario:
// every record stored before the run and every change the program had
// confirmed by then is there; the record file is the old one or the new
// one (whole records; an append may have left a partial record behind);
// the counter holds the old or the new number; bill1.txt is never gone;
// nothing else changed but the program's transient files.
#pragma once

#include <gtest/gtest.h>

#include "scenarios.hpp"
#include "support/child_process.hpp"

namespace fault {

::testing::AssertionResult check_after_cut(const scenario& sc, const support::run_result& cut,
                                           const file_map& files);

}  // namespace fault
