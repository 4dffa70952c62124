// bills --from N --to M: the bills numbered in a range, in file order, with
// numbers deleted, crossing and at either end of the range, with the other
// filters; and the ranges that are refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "report_runs.hpp"
#include "support/case_name.hpp"

namespace {

using report_test::bill;

// Bills 1 to 12 with 3, 4, 8 and 12 deleted; 7 written before 6, as two
// clerks' bills may cross.
const std::vector<bill> month_bills = {
    {1, 1, "Ann Lee", 1.5f, 10},    {2, 2, "Bo Ng", 2.0f, 3},  {5, 1, "Ann Lee", 1.5f, 4},
    {7, 3, "Zo\xc3\xab", 1.0f, 1},  {6, 2, "Bo Ng", 2.0f, 8},  {9, 1, "Ann Lee", 1.5f, 2},
    {10, 3, "Zo\xc3\xab", 1.0f, 5}, {11, 2, "Bo Ng", 2.0f, 6},
};

// One accepted range: args follow `bills -O csv` on the command line, and bills holds the numbers
// that must come out, in the order of month_bills and not sorted.
struct range_case {
    const char* what;
    std::vector<std::string> args;
    std::vector<int> bills;  // listed, in order
};

void PrintTo(const range_case& c, std::ostream* os) {
    *os << c.what;
}

// Both ends belong to the range. The file order is 1, 2, 5, 7, 6, 9, 10, 11, so 2 to 9 gives 2, 5,
// 7, 6, 9. For 3 to 6 the answer is 5, 6 although 7 stands between them in the file: a listing
// that stopped at the first number above the upper end would lose bill 6.
const range_case range_cases[] = {
    {"a closed range", {"--from", "2", "--to", "9"}, {2, 5, 7, 6, 9}},
    {"a deleted bill at the start", {"--from", "3", "--to", "6"}, {5, 6}},
    {"a deleted bill at the end", {"--from", "5", "--to", "8"}, {5, 7, 6}},
    {"deleted bills at both ends", {"--from", "3", "--to", "8"}, {5, 7, 6}},
    {"open at the top", {"--from", "9"}, {9, 10, 11}},
    {"open at the bottom", {"--to", "2"}, {1, 2}},
    {"from below the first bill", {"--from", "-5", "--to", "1"}, {1}},
    {"one number", {"--from", "6", "--to", "6"}, {6}},
    {"a deleted number alone", {"--from", "4", "--to", "4"}, {}},
    {"above every bill", {"--from", "12"}, {}},
    {"written with equals signs", {"--from=10", "--to=11"}, {10, 11}},
    {"with a customer", {"--customer", "2", "--from", "2", "--to", "10"}, {2, 6}},
    {"with a name in another case", {"--to", "7", "--name", "ZO\xc3\x8b"}, {7}},
    {"with a bill inside", {"--bill", "6", "--from", "5"}, {6}},
    {"with a bill outside", {"--bill", "2", "--from", "5"}, {}},
};

class BillRange : public ::testing::TestWithParam<range_case> {};

// Runs the report as CSV, since its first column gives the bill numbers back without parsing a
// table laid out for the eye.
TEST_P(BillRange, ListsTheBillsNumberedInItInFileOrder) {
    const range_case& c = GetParam();
    support::scratch_folder folder("report-range");
    folder.write("bill1.txt", report_test::bills_file(month_bills));
    std::vector<std::string> args = {"bills", "-O", "csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const support::run_result r = report_test::run_report(args, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    // A range that matches nothing is still a success: the exit stays clean and the message on
    // standard error is what tells the user.
    EXPECT_EQ(r.errors, c.bills.empty() ? "tessarin-report: no bill matches\n" : "");
    const auto rows = report_test::csv_rows(r.output);
    // The header row is there even when no bill matches; without this check, output with no rows
    // at all would pass as an empty list.
    ASSERT_FALSE(rows.empty());
    std::vector<int> listed;
    // Starts at 1 to step over the header. A first cell that is no number makes std::stoi throw,
    // which fails the test too.
    for (std::size_t i = 1; i < rows.size(); ++i) listed.push_back(std::stoi(rows[i][0]));
    EXPECT_EQ(listed, c.bills);
}

INSTANTIATE_TEST_SUITE_P(Cases, BillRange, ::testing::ValuesIn(range_cases),
                         support::named_by_what{});

// One command line that must be refused. Here args hold the command as well, because the refusal
// may depend on it, and message is the first line of standard error without its line end.
struct refused_range {
    const char* what;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const refused_range& c, std::ostream* os) {
    *os << c.what;
}

// The second case gives --to before --from and a negative end: the order of the options does not
// matter, and -1 is taken as a value, not as an option. 2147483648 is one above the highest 32-bit
// number, so it is told apart from text that is no number.
const refused_range refused_ranges[] = {
    {"bills from above the end",
     {"bills", "--from", "9", "--to", "5"},
     "tessarin-report: --from 9 is above --to 5"},
    {"summary from above the end",
     {"summary", "--to", "-1", "--from", "0"},
     "tessarin-report: --from 0 is above --to -1"},
    {"an end that is no number",
     {"bills", "--from", "5x"},
     "tessarin-report: --from: 5x is not a number"},
    {"an end out of range",
     {"summary", "--to", "2147483648"},
     "tessarin-report: --to: 2147483648 is out of range (-2147483648 to 2147483647)"},
    {"an end given twice",
     {"bills", "--to", "5", "--to", "6"},
     "tessarin-report: --to given more than once"},
    {"a range of customers",
     {"customers", "--from", "1"},
     "tessarin-report: --from is not an option of customers"},
    {"a range for check",
     {"check", "--to", "1"},
     "tessarin-report: --to is not an option of check"},
};

class RefusedRange : public ::testing::TestWithParam<refused_range> {};

// A good bill1.txt is in place, so the refusal comes from the arguments and not from a folder
// without a register.
TEST_P(RefusedRange, IsAUsageErrorAndListsNothing) {
    const refused_range& c = GetParam();
    support::scratch_folder folder("report-range");
    folder.write("bill1.txt", report_test::bills_file(month_bills));
    const support::run_result r = report_test::run_report(c.args, folder.path());
    // Status 2 marks a usage error.
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    EXPECT_EQ(r.output, "");
    // The whole of standard error is compared: the message, then the pointer to the help, and
    // nothing more.
    EXPECT_EQ(r.errors, c.message + "\ntessarin-report: try 'tessarin-report --help'\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRange, ::testing::ValuesIn(refused_ranges),
                         support::named_by_what{});

}  // namespace
