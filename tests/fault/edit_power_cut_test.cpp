// Cuts the power before every file call of each correction tessarin-edit
// makes, and once more as it ends, losing all that was not flushed or
// tearing each file's unflushed bytes part way: each file is then whole, as
// it was or as a good run leaves it, and the same command run again leaves
// the files of one good run.
#include <gtest/gtest.h>

#include <iostream>

#include "edit_cases.hpp"
#include "support/output_text.hpp"

namespace fault {
namespace {

constexpr const char* variants[] = {"power-cut", "power-cut-torn"};

class EditPowerCut : public output_runs, public ::testing::TestWithParam<edit_case> {};

TEST_P(EditPowerCut, LeavesEachFileOldOrNewAndTheCommandFinishesIt) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    ASSERT_FALSE(plain_calls.empty()) << "no file call went through the seam";

    const long past_the_end = static_cast<long>(plain_calls.size()) + 1;
    for (long at = 1; at <= past_the_end; ++at) {
        const std::string where =
            at < past_the_end
                ? "before call " + describe(plain_calls[static_cast<std::size_t>(at - 1)])
                : std::string("as the program ends");
        for (const char* variant : variants) {
            SCOPED_TRACE(std::string(variant) + " " + where);
            data_.restore(c.run.before);
            const support::run_result cut = run(c.run, at, variant);
            EXPECT_TRUE(cut.status.ended_by(SIGKILL)) << cut.describe_end() << cut.errors;
            EXPECT_TRUE(check_each_old_or_new(c, plain, data_.snapshot(), true))
                << "\ncalls made:\n"
                << calls_made();
            const support::run_result again = run(c.run);
            EXPECT_TRUE(check_finished(c, plain, again, data_.snapshot()));
        }
    }
    std::cout << c.run.name << ": " << plain_calls.size() << " calls, " << 2 * past_the_end
              << " cuts, each followed by the same command\n";
}

INSTANTIATE_TEST_SUITE_P(Corrections, EditPowerCut, ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

// The last folder flush fails, and the program says to run it again: its
// renames are not yet on the disk, which the model carries from run to run.
// A cut before the next run would undo them; the same command run again
// flushes the folder, and a cut as it ends leaves the files of a good run.
class EditPowerCutAfterAFailedFlush : public output_runs,
                                      public ::testing::TestWithParam<edit_case> {};

TEST_P(EditPowerCutAfterAFailedFlush, TheSameCommandAgainMakesTheChangeLast) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    long last_flush = 0;
    for (const seam_call& call : plain_calls) {
        if (call.op == "fsync" && call.path == ".") last_flush = call.index;
    }
    ASSERT_NE(last_flush, 0) << "the folder is never flushed";

    carried_disk_ = logs_.file("disk");
    data_.restore(c.run.before);
    const support::run_result failed = run(c.run, last_flush, "fail");
    EXPECT_TRUE(failed.status.exited_with(1)) << failed.describe_end();
    EXPECT_TRUE(support::contains(failed.errors, "; to make it last, run again: " + c.again + "\n"))
        << failed.errors;
    EXPECT_EQ(data_.snapshot(), plain.files);
    const file_map after_failure = data_.snapshot();

    const support::run_result cut_before = run(c.run, 1, "power-cut");
    EXPECT_TRUE(cut_before.status.ended_by(SIGKILL)) << cut_before.describe_end();
    EXPECT_NE(data_.snapshot(), plain.files) << "the model kept what was never flushed";
    EXPECT_TRUE(check_each_old_or_new(c, plain, data_.snapshot(), false));

    data_.restore(after_failure);
    const long past_the_end = static_cast<long>(plain_calls.size()) + 1;
    const support::run_result again = run(c.run, past_the_end, "power-cut");
    EXPECT_TRUE(again.status.ended_by(SIGKILL)) << again.describe_end() << again.errors;
    EXPECT_EQ(data_.snapshot(), plain.files)
        << "run again, the change did not last:" << support::describe(data_.snapshot());
}

INSTANTIATE_TEST_SUITE_P(Corrections, EditPowerCutAfterAFailedFlush,
                         ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
