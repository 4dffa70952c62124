// Ctrl-C, a shutdown's SIGTERM or any other signal that ends the program, in
// the middle of a change, must not leave it half done: the program holds the
// signal back until the change is complete and its confirmation written
// out, and only then ends by it. tessarin_faulty sends itself the signal
// just before a chosen call inside the change.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "outcome.hpp"
#include "scenarios.hpp"
#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"
#include "support/signal_kinds.hpp"

namespace fault {
namespace {

// Calls made inside a change, and what is complete once the signal, held
// back there, takes effect. A bill's number is issued in a change of its
// own, before the units are asked for.
struct guarded_call {
    std::string call;  // "op path" as the seam log has it
    enum class completes { action, counter } what;
};

const guarded_call guarded_calls[] = {
    {"write cus.txt.new", guarded_call::completes::action},
    {"rename cus.txt.new cus.txt", guarded_call::completes::action},
    {"write cust.txt", guarded_call::completes::action},
    {"write bi.txt.new", guarded_call::completes::counter},
    {"rename bi.txt.new bi.txt", guarded_call::completes::counter},
    {"write bill1.txt", guarded_call::completes::action},
    {"open temp.txt", guarded_call::completes::action},
    {"rename temp.txt bill1.txt", guarded_call::completes::action},
};

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

std::string whole_records(const file_map& files, const std::string& name, std::size_t size) {
    auto it = files.find(name);
    if (it == files.end()) return {};
    return it->second.bytes.substr(0, it->second.bytes.size() / size * size);
}

// The number is out and the counter says so; the records are as before.
::testing::AssertionResult counter_advanced(const scenario& sc, const file_map& files) {
    auto counter = files.find(sc.counter_file);
    if (counter == files.end() || counter->second.bytes != std::to_string(sc.number)) {
        return ::testing::AssertionFailure()
               << sc.counter_file << " was not advanced to " << sc.number
               << "; the files:" << support::describe(files);
    }
    const std::size_t size =
        sc.what == action::add_customer ? support::customer_size : support::bill_size;
    if (whole_records(files, sc.record_file, size) !=
        whole_records(sc.before, sc.record_file, size)) {
        return ::testing::AssertionFailure()
               << sc.record_file << " changed; the files:" << support::describe(files);
    }
    return ::testing::AssertionSuccess();
}

// A shutdown's SIGTERM, and one signal of each kind that ends a program.
std::vector<support::named_signal> signals_in_a_change() {
    std::vector<support::named_signal> all = {{"TERM", SIGTERM}};
    for (const support::named_signal& s : support::one_ending_signal_of_each_kind())
        all.push_back(s);
    return all;
}

class SignalInAChange : public ::testing::TestWithParam<scenario> {
  protected:
    support::run_result run(const std::string& at = "", int sig = 0) {
        logs_.remove("calls.log");
        return support::run({.argv = {TESSARIN_FAULTY},
                             .folder = data_.path(),
                             .env = {{"TESSARIN_CONFIG", login().path()},
                                     {"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                                     {"TESSARIN_FAULT_AT", at},
                                     {"TESSARIN_FAULT_KIND", sig != 0 ? "signal" : ""},
                                     {"TESSARIN_FAULT_SIGNAL", std::to_string(sig)}}},
                            login().keys() + GetParam().keys);
    }

    support::scratch_folder data_{"signal"};
    support::scratch_folder logs_{"signal-log"};
};

TEST_P(SignalInAChange, CompletesTheChangeThenEndsByTheSignal) {
    const scenario& sc = GetParam();
    data_.restore(sc.before);
    support::run_result plain = run();
    ASSERT_TRUE(check_outcome(expect::done, sc, plain, data_.snapshot())) << "in the plain run";
    const std::vector<seam_call> calls = read_seam_log(logs_.file("calls.log"));

    int tried = 0;
    for (const guarded_call& guarded : guarded_calls) {
        for (const seam_call& call : calls) {
            if (call.op + " " + call.path != guarded.call) continue;
            for (const support::named_signal& s : signals_in_a_change()) {
                const int sig = s.number;
                SCOPED_TRACE("SIG" + s.name + " at call " + describe(call));
                ++tried;
                data_.restore(sc.before);
                support::run_result r = run(std::to_string(call.index), sig);
                const file_map left = data_.snapshot();
                EXPECT_TRUE(r.status.ended_by(sig))
                    << "it ended with " << r.describe_end() << "; it said:\n"
                    << r.output;
                EXPECT_EQ(r.errors, "");
                if (guarded.what == guarded_call::completes::counter) {
                    EXPECT_TRUE(counter_advanced(sc, left));
                } else {
                    EXPECT_EQ(left, sc.after) << "the change is not complete";
                    // The signal waits until the change's text is out.
                    EXPECT_TRUE(support::contains(r.output, sc.confirmation))
                        << "the change was made but its confirmation was lost; it said:\n"
                        << r.output;
                }
            }
            break;  // the first such call of the change is enough
        }
    }
    if (sc.number != 0 || sc.what == action::delete_bill) {
        EXPECT_GT(tried, 0) << "none of the chosen calls is in this scenario's change";
    }
}

// Every scenario whose action changes files.
std::vector<scenario> changing_scenarios() {
    std::vector<scenario> out;
    for (const scenario& sc : all_scenarios()) {
        if (sc.number != 0 || sc.what == action::delete_bill) out.push_back(sc);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Actions, SignalInAChange, ::testing::ValuesIn(changing_scenarios()),
                         [](const ::testing::TestParamInfo<scenario>& test) {
                             return test.param.name;
                         });

}  // namespace
}  // namespace fault
