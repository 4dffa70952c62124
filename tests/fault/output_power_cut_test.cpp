// Cuts the power before every file call that tessarin-passwd -o and
// tessarin-report -o make, and once more as they end, losing all that was
// not flushed or tearing each file's unflushed bytes part way: the target
// then holds the old file or all of the new one, never an empty or a
// partial one, and every other file is as it was.
#include <gtest/gtest.h>

#include <iostream>

#include "output_cases.hpp"

namespace fault {
namespace {

constexpr const char* variants[] = {"power-cut", "power-cut-torn"};

class OneJobPowerCut : public output_runs, public ::testing::TestWithParam<output_case> {};

TEST_P(OneJobPowerCut, LeavesTheOldFileOrTheWholeNewOne) {
    const output_case& c = GetParam();
    data_.restore(c.before);
    good_run plain{run(c), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(check_plain(c, plain, plain_calls)) << "\ncalls made:\n" << calls_made();

    const long past_the_end = static_cast<long>(plain_calls.size()) + 1;
    for (long at = 1; at <= past_the_end; ++at) {
        const std::string where =
            at < past_the_end
                ? "before call " + describe(plain_calls[static_cast<std::size_t>(at - 1)])
                : std::string("as the program ends");
        for (const char* variant : variants) {
            SCOPED_TRACE(std::string(variant) + " " + where);
            data_.restore(c.before);
            const support::run_result cut = run(c, at, variant);
            EXPECT_TRUE(cut.status.ended_by(SIGKILL)) << cut.describe_end() << cut.errors;
            EXPECT_TRUE(check_old_or_new(c, plain, data_.snapshot())) << "\ncalls made:\n"
                                                                      << calls_made();
        }
    }
    std::cout << c.name << ": " << plain_calls.size() << " calls, " << 2 * past_the_end
              << " cuts\n";
}

// Only the runs that replace a file: a cut of a run that writes nothing is
// the old folder by the model's own rules.
std::vector<output_case> replacing_cases() {
    std::vector<output_case> out;
    for (const output_case& c : all_output_cases()) {
        if (!c.target.empty()) out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, OneJobPowerCut, ::testing::ValuesIn(replacing_cases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace fault
