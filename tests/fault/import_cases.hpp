// The imports of tessarin-import whose file calls the fault tests break, and
// what a broken or cut run of one may leave: the counter and the record
// file each as they were or as a good run leaves them, the record file new
// only once the counter is (numbers are used up first), and at most the
// writers' transient files beside them after a cut.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_cases.hpp"

namespace fault {

struct import_case {
    output_case run;
    std::string records;  // the record file the import extends
    std::string counter;  // and its counter
};

const std::vector<import_case>& all_import_cases();

inline void PrintTo(const import_case& c, std::ostream* os) {
    *os << c.run.name;
}

// Each file as it was or as the good run left it, the counter raised before
// the record file is replaced; transient files only where a cut may leave
// them.
::testing::AssertionResult check_import_left(const import_case& c, const good_run& plain,
                                             const file_map& left, bool after_a_cut);

// A failure said on standard error, status 1, nothing on standard output,
// and what it says of what it made true of the files; or, once the records
// are made, the failure of standard output.
::testing::AssertionResult check_import_refused(const import_case& c, const good_run& plain,
                                                const support::run_result& run,
                                                const file_map& left);

}  // namespace fault
