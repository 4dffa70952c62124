// The corrections of tessarin-edit whose file calls the fault tests break,
// and what a broken or cut run of one may leave: each file whole and as it
// was or as a good run leaves it, the customer and bill files both old or
// both new unless the mark of the correction stands, and a run of the same
// command then gives the files of one good run.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "output_cases.hpp"

namespace fault {

struct edit_case {
    output_case run;
    std::string again;  // the command that finishes it, as the program says it
    // The mark a correction of both files writes (edit.txt); empty for one
    // that changes one file only, and leaves none.
    std::string mark;
    // What it says when run again once done, if that is a refusal (a removal:
    // the customer is gone); else it says it is done already.
    std::string refused_once_done;
};

const std::vector<edit_case>& all_edit_cases();

inline void PrintTo(const edit_case& c, std::ostream* os) {
    *os << c.run.name;
}

// What a run may leave beside the files as they were or as a good run
// leaves them.
enum class left_beside {
    nothing,
    whole_mark,    // the correction's mark, when it says how to finish
    any_of_a_cut,  // the writer's transient files, the mark or its start
};

// Each file of the folder as it was before or as the good run left it, and
// what may be left beside them. Without the mark, the customer and bill
// files are both as they were or both as the good run left them; with only
// the start of it (a run cut as it wrote it), both as they were.
::testing::AssertionResult check_each_old_or_new(const edit_case& c, const good_run& plain,
                                                 const file_map& left, left_beside beside);

// A failure said, status 1; the customers replaced before the bills, and
// when either is, the command that finishes it said; else "nothing changed".
::testing::AssertionResult check_edit_refused(const edit_case& c, const good_run& plain,
                                              const support::run_result& run, const file_map& left);

// The same end as the plain run: status, what it said, and the files.
::testing::AssertionResult check_edit_same(const good_run& plain, const support::run_result& run,
                                           const file_map& left);

// The command run again after a broken one: done (or refused as done
// already), and the files of a good run.
::testing::AssertionResult check_finished(const edit_case& c, const good_run& plain,
                                          const support::run_result& run, const file_map& left);

}  // namespace fault
