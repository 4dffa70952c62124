// Ctrl-C, a shutdown's SIGTERM or any other signal that ends the program,
// sent to tessarin-import in the middle of its change: the signal is held
// back until the records are made and their listing written out, and only
// then ends the program. tessarin-import_faulty sends itself the signal
// just before each write and rename of its transient files.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "import_cases.hpp"
#include "support/records.hpp"
#include "support/signal_kinds.hpp"

namespace fault {
namespace {

class ImportSignal : public ::testing::TestWithParam<import_case> {
  protected:
    support::run_result run(long at = 0, int sig = 0) {
        const output_case& c = GetParam().run;
        logs_.remove("calls.log");
        support::launch_options options{
            .argv = {c.program},
            .folder = data_.path(),
            .env = {{"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                    {"TESSARIN_FAULT_AT", at == 0 ? "" : std::to_string(at)},
                    {"TESSARIN_FAULT_KIND", sig != 0 ? "signal" : ""},
                    {"TESSARIN_FAULT_SIGNAL", std::to_string(sig)}},
            .whole_input = c.input};
        options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
        return support::run(options, "");
    }

    support::scratch_folder data_{"import-signal"};
    support::scratch_folder logs_{"import-signal-log"};
};

// The calls that write the new counter and records, and put them in place.
bool in_the_change(const seam_call& call) {
    return (call.op == "write" || call.op == "rename") &&
           support::is_transient(call.path.substr(0, call.path.find(' ')));
}

TEST_P(ImportSignal, MakesEveryRowAndSaysSoThenEndsByTheSignal) {
    const import_case& c = GetParam();
    data_.restore(c.run.before);
    const support::run_result plain = run();
    const file_map made = data_.snapshot();
    ASSERT_TRUE(plain.clean_exit()) << plain.describe_end() << plain.errors;
    const std::vector<seam_call> calls = read_seam_log(logs_.file("calls.log"));
    std::vector<support::named_signal> signals = {{"TERM", SIGTERM}};
    for (const support::named_signal& s : support::one_ending_signal_of_each_kind())
        signals.push_back(s);
    int tried = 0;
    for (const seam_call& call : calls) {
        if (!in_the_change(call)) continue;
        for (const support::named_signal& s : signals) {
            SCOPED_TRACE("SIG" + std::string(s.name) + " before " + describe(call));
            data_.restore(c.run.before);
            const support::run_result r = run(call.index, s.number);
            ++tried;
            EXPECT_TRUE(r.status.ended_by(s.number)) << r.describe_end() << r.errors;
            EXPECT_EQ(r.output, plain.output);
            EXPECT_EQ(data_.snapshot(), made);
        }
    }
    EXPECT_GT(tried, 0) << "no write or rename of a transient file was seen";
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportSignal, ::testing::ValuesIn(all_import_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
