// The power-cut model's own rules, each shown by a cut at the one call
// where it decides what the disk holds: without these, a model that only
// killed the program would pass every other power-cut test.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>

#include "cut_runs.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"

namespace fault {
namespace {

file_map with(file_map files, const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    return files;
}

struct model_case {
    const char* rule;
    const char* scenario_name;
    const char* cut_before;             // the first call of the run with this "op path"
    file_map (*disk)(const scenario&);  // what the disk holds after the cut
};

void PrintTo(const model_case& c, std::ostream* os) {
    *os << c.rule;
}

const model_case model_cases[] = {
    {"AnUnflushedAppendIsLost", "RegisterAfterThree", "fsync cust.txt",
     [](const scenario& sc) { return with(sc.before, "cus.txt", "4"); }},
    {"AnUnflushedRenameIsUndoneAndItsNewNameGone", "RegisterAfterThree", "fsync .",
     [](const scenario& sc) { return sc.before; }},
    {"NewFilesWithoutAFlushedNameAreGone", "RegisterInFreshFolder", "fsync .",
     [](const scenario&) { return file_map{}; }},
    {"ARenameOverBillsIsUndone", "DeleteMiddleBill", "fsync .",
     [](const scenario& sc) { return sc.before; }},
    {"AnUnflushedRemovalIsUndone", "DeleteOverStaleTemp", "fsync .",
     [](const scenario& sc) { return sc.before; }},
    {"AFlushedRenameStays", "DeleteMiddleBill", "close .",
     [](const scenario& sc) { return sc.after; }},
};

long first_call(const std::vector<seam_call>& calls, const std::string& op_and_path) {
    auto it = std::find_if(calls.begin(), calls.end(), [&](const seam_call& call) {
        return call.op + " " + call.path == op_and_path;
    });
    return it == calls.end() ? 0 : it->index;
}

class PowerCutModel : public cut_runs, public ::testing::TestWithParam<model_case> {};

TEST_P(PowerCutModel, KeepsOnlyWhatWasFlushed) {
    const model_case& c = GetParam();
    const scenario& sc = scenario_named(c.scenario_name);
    const long at = first_call(plain_calls(sc), c.cut_before);
    ASSERT_NE(at, 0) << "a plain run makes no call " << c.cut_before;

    data_.restore(sc.before);
    const support::run_result cut = run_faulty(sc.keys, at, "power-cut");
    EXPECT_TRUE(cut.status.ended_by(SIGKILL)) << cut.describe_end();
    EXPECT_EQ(cut.errors, "");
    const file_map left = data_.snapshot();
    EXPECT_EQ(left, c.disk(sc)) << "after a cut before call " << at << " " << c.cut_before << ":"
                                << support::describe(left);
}

INSTANTIATE_TEST_SUITE_P(Rules, PowerCutModel, ::testing::ValuesIn(model_cases),
                         [](const ::testing::TestParamInfo<model_case>& test) {
                             return test.param.rule;
                         });

// A torn write-back of an append: the old records, then the start of the
// new one. Where the write-back stops is drawn per cut, so it may by chance
// stop at either end in any one scenario, but not in all of them.
class PowerCutTorn : public cut_runs, public ::testing::Test {};

TEST_F(PowerCutTorn, AnUnflushedAppendArrivesInPart) {
    int in_part = 0;
    for (const char* name :
         {"RegisterInFreshFolder", "RegisterAfterThree", "RegisterWithCounterAhead", "FirstBill",
          "BillAfterThree", "BillAfterDeletedHighest"}) {
        const scenario& sc = scenario_named(name);
        const long at = first_call(plain_calls(sc), "fsync " + sc.record_file);
        ASSERT_NE(at, 0) << name;
        data_.restore(sc.before);
        (void)run_faulty(sc.keys, at, "power-cut-torn");
        const std::string old =
            sc.before.count(sc.record_file) != 0 ? sc.before.at(sc.record_file).bytes : "";
        const std::string added = sc.after.at(sc.record_file).bytes;
        const std::optional<std::string> now = data_.read(sc.record_file);
        ASSERT_TRUE(now && now->size() >= old.size() && added.starts_with(*now))
            << name << ": " << sc.record_file << " is "
            << (now ? support::quoted(*now) : "(missing)")
            << ", not the old records followed by a part of the new one";
        if (now->size() > old.size() && now->size() < added.size()) ++in_part;
    }
    EXPECT_GT(in_part, 0) << "no append arrived in part";
}

}  // namespace
}  // namespace fault
