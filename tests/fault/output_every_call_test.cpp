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

enum class outcome { same, refused, refused_or_same, killed };

const char* name_of(outcome o) {
    switch (o) {
        case outcome::same:
            return "as plain";
        case outcome::refused:
            return "refused";
        case outcome::refused_or_same:
            return "refused or as plain";
        case outcome::killed:
            return "killed";
    }
    return "?";
}

// Locks and unlocks of the folder alternate: every second flock lets go.
bool is_unlock(const std::vector<seam_call>& calls, const seam_call& call) {
    if (call.op != "flock") return false;
    const auto flocks = std::count_if(calls.begin(), calls.end(), [&](const seam_call& c) {
        return c.op == "flock" && c.index <= call.index;
    });
    return flocks % 2 == 0;
}

outcome expected(const std::vector<seam_call>& calls, const seam_call& call,
                 const std::string& kind) {
    if (kind == "short" || kind == "eintr") return outcome::same;  // retried
    if (kind == "kill-after") return outcome::killed;
    // Nothing is lost by a failed close once the bytes are flushed, or by a
    // failed unlock, as closing the folder lets go.
    if (call.op == "close" || is_unlock(calls, call)) return outcome::refused_or_same;
    return outcome::refused;
}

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
            const outcome o = expected(plain_calls, call, kind);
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
