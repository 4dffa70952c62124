// The runs of tessarin-passwd and tessarin-report whose file calls the fault
// tests break: each starts, does its one job and ends. A case states the
// folder before, the command, and the one file it replaces, if any; what a
// good run leaves is taken from a plain run of the faulty build.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace fault {

using file_map = support::folder_snapshot;

struct output_case {
    std::string name;
    const char* program;  // a build with the wrapped seam
    std::vector<std::string> args;
    std::string input;  // the whole standard input
    file_map before;
    std::string target;  // the file the run replaces; empty: none
    // The program's output holds a fresh salt: two good runs write files
    // that differ in their hash only.
    bool salted = false;
};

const std::vector<output_case>& all_output_cases();

inline void PrintTo(const output_case& c, std::ostream* os) {
    *os << c.name;
}

// A plain run, and what it left: what every good run must match.
struct good_run {
    support::run_result run;
    file_map files;
};

// What breaking a call in a way must lead to.
enum class outcome { same, refused, refused_or_same, killed };
const char* name_of(outcome o);
outcome expected_outcome(const std::vector<seam_call>& plain_calls, const seam_call& call,
                         const std::string& kind);

class output_runs {
  protected:
    // The case's program in data_, the power cut or fault `kind` at call
    // `at` (0: none), its calls logged.
    support::run_result run(const output_case& c, long at = 0, const std::string& kind = "");
    std::vector<seam_call> calls() const;
    std::string calls_made() const;

    support::scratch_folder data_{"one-job"};
    support::scratch_folder logs_{"one-job-log"};
    // Set: each run starts from the disk the run before left there, and
    // leaves its own (power_cut.hpp).
    std::string carried_disk_;
};

// The names in either of two folders' snapshots; one entry as a message
// shows it ("(missing)" when it is not there); whether both snapshots hold
// the name alike (or both lack it).
std::set<std::string> names_in(const file_map& a, const file_map& b);
std::string show(const file_map& files, const std::string& name);
bool same_entry(const file_map& a, const file_map& b, const std::string& name);

// That the plain run did its job through the seam: a clean end, and the
// target renamed into place by a call the seam saw.
::testing::AssertionResult check_plain(const output_case& c, const good_run& plain,
                                       const std::vector<seam_call>& calls);

// What the target may hold after a run that was cut or killed: the old file
// (or none, if there was none) or all of the new one; beside it the other
// files as they were, and at most a file of the writer's own left beside
// the target.
::testing::AssertionResult check_old_or_new(const output_case& c, const good_run& plain,
                                            const file_map& left);

// The same end as the plain run: status, what it said, and the files.
::testing::AssertionResult check_same(const output_case& c, const good_run& plain,
                                      const support::run_result& run, const file_map& left);

// A failure said, status 1, and nothing replaced (renamed: the target
// already holds the new file).
::testing::AssertionResult check_refused(const output_case& c, const good_run& plain,
                                         const support::run_result& run, const file_map& left,
                                         bool renamed);

}  // namespace fault
