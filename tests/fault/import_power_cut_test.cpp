// Cuts the power before every file call of each import tessarin-import
// makes, and once more as it ends, losing all that was not flushed or
// tearing each file's unflushed bytes part way: the counter and the record
// file are then each whole, as they were or as a good run leaves them, the
// records never new with the counter old; and the import made again from
// there makes every row, at numbers above all issued, where the cut left
// the old records, and is refused where the rows already stand (a sheet is
// never made twice) or where a restore's numbers were used up.
#include <gtest/gtest.h>

#include <iostream>

#include "import_cases.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

constexpr const char* variants[] = {"power-cut", "power-cut-torn"};

class ImportPowerCut : public output_runs, public ::testing::TestWithParam<import_case> {};

// How many records the file holds.
std::size_t records_in(const import_case& c, const file_map& files) {
    const auto it = files.find(c.records);
    if (it == files.end()) return 0;
    return c.records == "cust.txt" ? support::customers_in(it->second.bytes).size()
                                   : support::bills_in(it->second.bytes).size();
}

TEST_P(ImportPowerCut, LeavesTheOldFilesOrTheNew) {
    const import_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    ASSERT_FALSE(plain_calls.empty()) << "no file call went through the seam";
    const std::size_t rows = records_in(c, plain.files) - records_in(c, c.run.before);
    const bool numbered = c.run.before.at("sheet.csv").bytes.starts_with("bill,");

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
            const file_map left = data_.snapshot();
            EXPECT_TRUE(check_import_left(c, plain, left, true)) << "\ncalls made:\n"
                                                                 << calls_made();
            // Made again: where the counter was raised, a restore's numbers
            // are no longer above those issued; where the new records stand,
            // the sheet is refused as made; else each row is made, at
            // numbers above all issued.
            const bool made = same_entry(plain.files, left, c.records);
            const bool raised = !same_entry(c.run.before, left, c.counter);
            const support::run_result again = run(c.run);
            const std::size_t now = records_in(c, data_.snapshot());
            if (numbered && raised) {
                EXPECT_TRUE(again.status.exited_with(1)) << again.describe_end();
                EXPECT_EQ(now, records_in(c, left));
            } else if (made) {
                EXPECT_TRUE(again.status.exited_with(1)) << again.describe_end();
                EXPECT_NE(again.errors.find(" already stand"), std::string::npos) << again.errors;
                EXPECT_EQ(now, records_in(c, left));
            } else {
                EXPECT_TRUE(again.clean_exit()) << again.describe_end() << again.errors;
                EXPECT_EQ(now, records_in(c, c.run.before) + rows);
            }
            for (const auto& [name, entry] : data_.snapshot())
                EXPECT_FALSE(support::is_transient(name)) << name << " outlived the next run";
        }
    }
    std::cout << c.run.name << ": " << plain_calls.size() << " calls, " << 2 * past_the_end
              << " cuts, each followed by the import made again\n";
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportPowerCut, ::testing::ValuesIn(all_import_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
