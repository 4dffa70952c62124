// Breaks, one at a time, every file call of each correction tessarin-edit
// makes, in every way that call can go wrong. A failure is said with status
// 1 and leaves each file as it was or as a good run leaves it, cust.txt
// before bill1.txt, with the command that finishes it when either changed;
// that command then leaves the files of one good run.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "edit_cases.hpp"

namespace fault {
namespace {

class EditEveryCall : public output_runs, public ::testing::TestWithParam<edit_case> {
  protected:
    ::testing::AssertionResult check(outcome o, const good_run& plain,
                                     const support::run_result& run, const file_map& left) {
        const edit_case& c = GetParam();
        switch (o) {
            case outcome::same:
                return check_edit_same(plain, run, left);
            case outcome::refused:
                return check_edit_refused(c, plain, run, left);
            case outcome::refused_or_same:
                if (run.status.exited_with(0)) return check_edit_same(plain, run, left);
                return check_edit_refused(c, plain, run, left);
            case outcome::killed:
                if (!run.status.ended_by(SIGKILL))
                    return ::testing::AssertionFailure() << "it " << run.describe_end();
                return check_each_old_or_new(c, plain, left, left_beside::any_of_a_cut);
        }
        return ::testing::AssertionFailure() << "unknown outcome";
    }
};

TEST_P(EditEveryCall, FailsSayingSoAndTheSameCommandFinishesIt) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    ASSERT_NE(plain.files, c.run.before) << "the good run changed nothing";
    ASSERT_FALSE(plain_calls.empty()) << "no file call went through the seam";

    std::ostringstream points;
    points << c.run.name << ": " << plain_calls.size() << " calls\n";
    for (const seam_call& call : plain_calls) {
        points << "  " << describe(call) << ":";
        for (const std::string& kind : kinds_for(call)) {
            SCOPED_TRACE("call " + describe(call) + ", " + kind);
            const outcome o = expected_outcome(plain_calls, call, kind);
            points << " " << kind << " -> " << name_of(o) << ";";
            data_.restore(c.run.before);
            const support::run_result broken = run(c.run, call.index, kind);
            EXPECT_TRUE(check(o, plain, broken, data_.snapshot())) << "\ncalls made:\n"
                                                                   << calls_made();
            if (o == outcome::same) continue;
            const support::run_result again = run(c.run);
            EXPECT_TRUE(check_finished(c, plain, again, data_.snapshot()))
                << "\nthe broken run said:\n"
                << broken.errors;
        }
        points << "\n";
    }
    std::cout << points.str();
}

// A correction whose last folder flush failed says to run it again; that
// run finds nothing left to change (or, for a removal or a restore, is
// refused as done), but it flushes the folder all the same, so the
// correction lasts.
class EditRunAgain : public output_runs, public ::testing::TestWithParam<edit_case> {};

TEST_P(EditRunAgain, FlushesTheFolderThoughNothingIsLeftToChange) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    ASSERT_TRUE(run(c.run).clean_exit());
    const file_map done = data_.snapshot();
    const support::run_result again = run(c.run);
    if (c.refused_once_done.empty()) {
        EXPECT_TRUE(again.clean_exit()) << again.describe_end() << again.errors;
    } else {
        EXPECT_TRUE(again.status.exited_with(1)) << again.describe_end();
        EXPECT_EQ(again.errors, c.refused_once_done);
    }
    EXPECT_EQ(data_.snapshot(), done);
    bool flushed = false;
    for (const seam_call& call : calls()) flushed |= call.op == "fsync" && call.path == ".";
    EXPECT_TRUE(flushed) << "calls made:\n" << calls_made();
}

INSTANTIATE_TEST_SUITE_P(Corrections, EditRunAgain, ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

INSTANTIATE_TEST_SUITE_P(Corrections, EditEveryCall, ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
