// Cuts the power before every file system call that registering a
// customer, generating a bill or deleting a bill makes, and once more as
// the program ends, in every scenario: once losing all that was not
// flushed, once with each file's unflushed bytes torn part way
// (power_cut.hpp). After each cut the folder must back every confirmation
// the program had written out, and a run of the real program in it must
// issue numbers above all those out before and append whole records.
#include <gtest/gtest.h>

#include <iostream>

#include "cut_runs.hpp"
#include "cut_state.hpp"
#include "outcome.hpp"

namespace fault {
namespace {

constexpr const char* variants[] = {"power-cut", "power-cut-torn"};

class PowerCut : public cut_runs, public ::testing::TestWithParam<scenario> {};

TEST_P(PowerCut, NothingConfirmedIsLostAtAnyCall) {
    const scenario& sc = GetParam();
    data_.restore(sc.before);
    const support::run_result plain = run_faulty(sc.keys);
    const std::vector<seam_call> calls = read_seam_log(logs_.file("calls.log"));
    ASSERT_TRUE(check_outcome(expect::done, sc, plain, data_.snapshot()))
        << "in the plain run; it said:\n"
        << plain.output;
    ASSERT_FALSE(calls.empty()) << "no file system call went through the seam";

    long cuts = 0;
    const long past_the_end = static_cast<long>(calls.size()) + 1;
    for (long at = 1; at <= past_the_end; ++at) {
        const std::string where =
            at < past_the_end ? "before call " + describe(calls[static_cast<std::size_t>(at - 1)])
                              : std::string("as the program ends");
        for (const char* variant : variants) {
            SCOPED_TRACE(std::string(variant) + " " + where);
            data_.restore(sc.before);
            const support::run_result cut = run_faulty(sc.keys, at, variant);
            const file_map left = data_.snapshot();
            ++cuts;
            ASSERT_TRUE(check_after_cut(sc, cut, left)) << "\nit said:\n"
                                                        << cut.output << "\ncalls made:\n"
                                                        << calls_made();

            const support::run_result next = run_real(follow_up_keys(sc, left));
            const file_map after = data_.snapshot();
            ASSERT_TRUE(check_follow_up(sc, sc.before, cut.output, left, next, after))
                << "\nthe cut run said:\n"
                << cut.output << "\nthe recovery run said:\n"
                << next.output;
            ASSERT_EQ(after.count("temp.txt"), 0u) << "temp.txt outlived the recovery run";
        }
    }
    std::cout << sc.name << ": " << calls.size() << " calls, " << cuts
              << " cuts, each followed by a recovery run\n";
}

INSTANTIATE_TEST_SUITE_P(Actions, PowerCut, ::testing::ValuesIn(all_scenarios()),
                         [](const ::testing::TestParamInfo<scenario>& test) {
                             return test.param.name;
                         });

}  // namespace
}  // namespace fault
