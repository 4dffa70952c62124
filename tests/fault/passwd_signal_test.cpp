// A signal that ends the program while tessarin-passwd -o writes the new
// settings file: the program still ends by it, and leaves either the whole
// new file or the old one, never a part of it and never its temporary file.
// tessarin-passwd_faulty sends itself the signal just before one of its
// file calls.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/output_text.hpp"
#include "support/scratch_folder.hpp"
#include "support/signal_kinds.hpp"

namespace fault {
namespace {

// Names another user than the runs do, so an untouched file can never pass whole_settings, which
// demands clerk.
constexpr const char* old_settings = "user = old\n";

class PasswdSignal : public ::testing::TestWithParam<support::named_signal> {
  protected:
    // With at and sig both 0 no call number or kind is passed, which gives the plain run; its log
    // supplies the call numbers for the later ones.
    support::run_result run(long at, int sig) {
        // What is read from the log afterwards can then only come from this run.
        logs_.remove("calls.log");
        return support::run({.argv = {TESSARIN_PASSWD_FAULTY, "-o", "new.conf", "clerk"},
                             .folder = data_.path(),
                             .env = {{"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                                     {"TESSARIN_FAULT_AT", at == 0 ? "" : std::to_string(at)},
                                     {"TESSARIN_FAULT_KIND", sig != 0 ? "signal" : ""},
                                     {"TESSARIN_FAULT_SIGNAL", std::to_string(sig)}},
                             .whole_input = "s3cret\n"},
                            "");
    }

    support::scratch_folder data_{"passwd-signal"};
    // Kept apart from data_, because the test counts the entries there and a log would be one too
    // many.
    support::scratch_folder logs_{"passwd-signal-log"};
};

// The hash differs from run to run, so the text is checked by its start, its hash line and its
// last newline; a file cut off inside the hash line fails on the newline.
bool whole_settings(const std::string& text) {
    return text.starts_with(
               "# Tessarin login settings, made by tessarin-passwd.\nuser = clerk\n") &&
           support::contains(text, "\npassword_hash = $") && text.ends_with("\n");
}

TEST_P(PasswdSignal, AtAnyCallOfTheOutputLeavesTheWholeFileOrTheOldOne) {
    const int sig = GetParam().number;
    data_.write("new.conf", old_settings);
    const support::run_result plain = run(0, 0);
    ASSERT_TRUE(plain.clean_exit()) << plain.describe_end() << plain.errors;
    // Read before the loop, since each further run removes this log.
    const std::vector<seam_call> calls = read_seam_log(logs_.file("calls.log"));
    ASSERT_FALSE(calls.empty()) << "no file call was logged";
    for (const seam_call& call : calls) {
        SCOPED_TRACE("SIG" + GetParam().name + " at call " + describe(call));
        // An earlier round may have left the new file, so the old one is put back each time.
        data_.write("new.conf", old_settings);
        const support::run_result r = run(call.index, sig);
        EXPECT_TRUE(r.status.ended_by(sig)) << r.describe_end() << r.errors;
        const support::folder_snapshot left = data_.snapshot();
        // One entry means new.conf alone; a leftover temporary file would make two.
        EXPECT_EQ(left.size(), 1U) << support::describe(left);
        const std::string now = data_.contents("new.conf");
        EXPECT_TRUE(now == old_settings || whole_settings(now)) << now;
    }
}

std::vector<support::named_signal> signals_in_the_output() {
    std::vector<support::named_signal> all = {{"TERM", SIGTERM}};
    // The names become test names, which gtest wants unique, so this list must not bring TERM
    // again.
    for (const support::named_signal& s : support::one_ending_signal_of_each_kind())
        all.push_back(s);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PasswdSignal, ::testing::ValuesIn(signals_in_the_output()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace fault
