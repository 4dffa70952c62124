// Breaks, one at a time, every file call that tessarin-passwd -o and
// tessarin-report make, in every way that call can go wrong: a failure is
// said with status 1 and leaves the old file; what is retried leaves the
// same end as a plain run; a kill leaves the old file or the whole new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "output_cases.hpp"

namespace fault {
namespace {

// Whether the new file was renamed over the target before this call.
bool renamed_before(const output_case& c, const std::vector<seam_call>& calls,
                    const seam_call& call) {
    return !c.target.empty() && std::any_of(calls.begin(), calls.end(), [&](const seam_call& r) {
        return r.index < call.index && r.op == "rename" && r.path.ends_with(" " + c.target);
    });
}

::testing::AssertionResult check(outcome o, const output_case& c, const good_run& plain,
                                 const support::run_result& run, const file_map& left,
                                 bool renamed) {
    switch (o) {
        case outcome::same:
            return check_same(c, plain, run, left);
        case outcome::refused:
            return check_refused(c, plain, run, left, renamed);
        case outcome::refused_or_same:
            if (run.status.exited_with(0)) return check_same(c, plain, run, left);
            return check_refused(c, plain, run, left, renamed);
        case outcome::killed:
            if (!run.status.ended_by(SIGKILL))
                return ::testing::AssertionFailure() << "it " << run.describe_end();
            return check_old_or_new(c, plain, left);
    }
    return ::testing::AssertionFailure() << "unknown outcome";
}

class OneJobEveryCall : public output_runs, public ::testing::TestWithParam<output_case> {};

TEST_P(OneJobEveryCall, FailsSayingSoAndKeepsTheOldFile) {
    const output_case& c = GetParam();
    data_.restore(c.before);
    good_run plain{run(c), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(check_plain(c, plain, plain_calls)) << "\ncalls made:\n" << calls_made();

    std::ostringstream points;
    points << c.name << ": " << plain_calls.size() << " calls\n";
    for (const seam_call& call : plain_calls) {
        points << "  " << describe(call) << ":";
        for (const std::string& kind : kinds_for(call)) {
            SCOPED_TRACE("call " + describe(call) + ", " + kind);
            const outcome o = expected_outcome(plain_calls, call, kind);
            points << " " << kind << " -> " << name_of(o) << ";";
            data_.restore(c.before);
            const support::run_result broken = run(c, call.index, kind);
            EXPECT_TRUE(
                check(o, c, plain, broken, data_.snapshot(), renamed_before(c, plain_calls, call)))
                << "\nstandard error:\n"
                << broken.errors << "\ncalls made:\n"
                << calls_made();
        }
        points << "\n";
    }
    std::cout << points.str();
}

INSTANTIATE_TEST_SUITE_P(Programs, OneJobEveryCall, ::testing::ValuesIn(all_output_cases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace fault
