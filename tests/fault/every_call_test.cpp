// Breaks, one at a time, every file system call that registering a
// customer, generating a bill or deleting a bill makes, in every way that
// call can go wrong, and checks that no confirmed record is ever lost and no
// failure is ever confirmed. The calls are not picked by hand: a plain run
// of each scenario is logged first, and each logged call is then broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "outcome.hpp"
#include "scenarios.hpp"
#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/scratch_folder.hpp"

namespace fault {
namespace {

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

class EveryCall : public ::testing::TestWithParam<scenario> {
  protected:
    support::run_result run(const std::string& keys, const std::string& log,
                            const std::string& at = "", const std::string& kind = "") {
        support::launch_options options{.argv = {TESSARIN_FAULTY},
                                        .folder = start_,
                                        .env = {{"TESSARIN_CONFIG", settings_},
                                                {"TESSARIN_FAULT_LOG", log},
                                                {"TESSARIN_FAULT_AT", at},
                                                {"TESSARIN_FAULT_KIND", kind}}};
        logs_.remove("calls.log");
        return support::run(options, login().keys() + keys);
    }

    void break_every_call(const scenario& sc);

    support::scratch_folder data_{"fault"};
    support::scratch_folder logs_{"fault-log"};
    std::string settings_ = login().path();
    std::string start_ = data_.path();  // the folder the program starts in
};

TEST_P(EveryCall, NoFailureLosesOrFakesARecord) {
    break_every_call(GetParam());
}

void EveryCall::break_every_call(const scenario& sc) {
    const std::string log = logs_.file("calls.log");

    data_.restore(sc.before);
    support::run_result plain = run(sc.keys, log);
    std::vector<seam_call> calls = read_seam_log(log);
    ASSERT_TRUE(check_outcome(expect::done, sc, plain, data_.snapshot()))
        << "in the plain run; it said:\n"
        << plain.output;
    ASSERT_FALSE(calls.empty()) << "no file system call went through the seam";

    std::ostringstream points;
    points << sc.name << ": " << calls.size() << " calls\n";
    for (const seam_call& call : calls) {
        points << "  " << describe(call) << ":";
        for (const std::string& kind : kinds_for(call)) {
            SCOPED_TRACE("call " + describe(call) + ", " + kind);
            const expect e = expected_outcome(sc, calls, call, kind);
            points << " " << kind << " -> " << name_of(e) << ";";
            data_.restore(sc.before);
            support::run_result broken = run(sc.keys, log, std::to_string(call.index), kind);
            const file_map left = data_.snapshot();
            EXPECT_TRUE(check_outcome(e, sc, broken, left)) << "\nit said:\n"
                                                            << broken.output << "\ncalls made:\n"
                                                            << logs_.read("calls.log").value_or("");
            if (e == expect::done) continue;  // the same state as the plain run

            support::run_result next = run(follow_up_keys(sc, left), log);
            EXPECT_TRUE(check_follow_up(sc, sc.before, broken.output, left, next, data_.snapshot()))
                << "\nthe broken run said:\n"
                << broken.output;
        }
        points << "\n";
    }
    std::cout << points.str();
}

INSTANTIATE_TEST_SUITE_P(Actions, EveryCall, ::testing::ValuesIn(all_scenarios()),
                         [](const ::testing::TestParamInfo<scenario>& test) {
                             return test.param.name;
                         });

// The same, started elsewhere with settings that name the register's
// folder: the walk into it, each of its calls broken too, refuses the start
// and changes nothing.
class EveryCallInTheSettingsFolder : public EveryCall {
  protected:
    EveryCallInTheSettingsFolder() {
        settings_ = settings_folder_.file("tessarin.conf");
        support::write_login_settings(settings_, support::login_settings_text(login().who()) +
                                                     "folder = " + data_.path() + "\n");
        start_ = logs_.path();
    }

    support::scratch_folder settings_folder_{"fault-login"};
};

TEST_P(EveryCallInTheSettingsFolder, NoFailureLosesOrFakesARecord) {
    break_every_call(GetParam());
}

// One scenario of each action.
std::vector<scenario> one_of_each_action() {
    std::vector<scenario> chosen;
    for (const scenario& sc : all_scenarios()) {
        const bool seen = std::any_of(chosen.begin(), chosen.end(),
                                      [&](const scenario& c) { return c.what == sc.what; });
        if (!seen) chosen.push_back(sc);
    }
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Actions, EveryCallInTheSettingsFolder,
                         ::testing::ValuesIn(one_of_each_action()),
                         [](const ::testing::TestParamInfo<scenario>& test) {
                             return test.param.name;
                         });

}  // namespace
}  // namespace fault
