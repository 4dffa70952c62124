// Breaks, one at a time, every file call of each import tessarin-import
// makes, in every way that call can go wrong: a failure is said with status
// 1 and leaves each file as it was or as a good run leaves it, the counter
// raised before the records are made; what is retried ends as a plain run;
// a kill leaves the old files or the new ones.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "import_cases.hpp"

namespace fault {
namespace {

class ImportEveryCall : public output_runs, public ::testing::TestWithParam<import_case> {
  protected:
    ::testing::AssertionResult same(const good_run& plain, const support::run_result& run,
                                    const file_map& left) {
        if (run.describe_end() != plain.run.describe_end() || run.errors != plain.run.errors ||
            run.output != plain.run.output) {
            return ::testing::AssertionFailure() << "it " << run.describe_end() << " saying "
                                                 << run.errors << ", not as the plain run";
        }
        if (left != plain.files)
            return ::testing::AssertionFailure() << "the files differ from a good run's";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult check(outcome o, const good_run& plain,
                                     const support::run_result& run, const file_map& left) {
        const import_case& c = GetParam();
        switch (o) {
            case outcome::same:
                return same(plain, run, left);
            case outcome::refused:
                return check_import_refused(c, plain, run, left);
            case outcome::refused_or_same:
                if (run.status.exited_with(0)) return same(plain, run, left);
                return check_import_refused(c, plain, run, left);
            case outcome::killed:
                if (!run.status.ended_by(SIGKILL))
                    return ::testing::AssertionFailure() << "it " << run.describe_end();
                return check_import_left(c, plain, left, true);
        }
        return ::testing::AssertionFailure() << "unknown outcome";
    }
};

TEST_P(ImportEveryCall, FailsSayingSoAndLeavesTheOldFilesOrTheNew) {
    const import_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    ASSERT_NE(plain.files.at(c.records), c.run.before.count(c.records) != 0
                                             ? c.run.before.at(c.records)
                                             : support::file_entry())
        << "the good run made nothing";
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
        }
        points << "\n";
    }
    std::cout << points.str();
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportEveryCall, ::testing::ValuesIn(all_import_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
