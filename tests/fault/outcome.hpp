// What a run with one broken call may leave behind, and the check that it
// did. The rule: the action is done and confirmed, or an error text says it
// was not done and the record files hold exactly the old records. The one
// exception is a deletion whose folder flush fails after its rename: the
// bills are deleted and said so, and an error text adds that the change may
// not survive a power failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios.hpp"
#include "seam_log.hpp"
#include "support/child_process.hpp"

namespace fault {

enum class expect {
    done,                 // confirmed, files as after a plain run
    not_done,             // error text, old records, counter at most one on
    done_or_not,          // a close failed: either of the two is right
    not_durable,          // deletion made and said, plus the folder-flush error
    not_durable_or_done,  // the folder's close failed after the rename
    crashed,              // killed: no lie told, the old or the new state on disk
};

const char* name_of(expect e);

// Words that only a successful action writes.
bool says_done(const std::string& output);

// What breaking `call` in the way `kind` must lead to, given the calls a
// plain run of the scenario makes.
expect expected_outcome(const scenario& sc, const std::vector<seam_call>& plain_calls,
                        const seam_call& call, const std::string& kind);

::testing::AssertionResult check_outcome(expect e, const scenario& sc,
                                         const support::run_result& run, const file_map& files);

// The input of the good run that follows a broken one: it registers a
// customer, bills that customer, and for deletions deletes a bill nobody has.
std::string follow_up_keys(const scenario& sc, const file_map& files);

// That good run issued new numbers, above every number seen before it (in
// the files or in what the broken run said), and stored whole records.
::testing::AssertionResult check_follow_up(const scenario& sc, const file_map& before_fault,
                                           const std::string& fault_output, const file_map& before,
                                           const support::run_result& run, const file_map& after);

}  // namespace fault
