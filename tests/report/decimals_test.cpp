// --decimals D: prices and totals of the listings and the summary rounded
// half away from zero from the six decimals the screen shows, in every
// format; six decimals as without the option; the values refused.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "report_runs.hpp"
#include "support/case_name.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// Shown as 1.005000, -0.125000, 2.500000 and 7.300000; 7.3 times 100 and
// times 3 as 730.000019 and 21.900001.
void write_register(const support::scratch_folder& folder) {
    // The prices sit on or near halves so that each wrong way of rounding shows. As a float 1.005
    // is stored slightly below itself, so rounding the binary value to cents would give 1.00,
    // while rounding the shown 1.005000 gives 1.01.
    folder.write("cust.txt",
                 report_test::customers_file(
                     {{1, "Ann", 1.005f}, {2, "Bo", -0.125f}, {3, "Cy", 2.5f}, {4, "Di", 7.3f}}));
    // Customer 4 has two bills, so the summary has one line that adds up: 730.000019 and 21.900001
    // make 751.900020, with 103 units. The other customers have one bill of one unit, so their
    // total equals their price.
    folder.write("bill1.txt", report_test::bills_file({{1, 1, "Ann", 1.005f, 1},
                                                       {2, 2, "Bo", -0.125f, 1},
                                                       {3, 3, "Cy", 2.5f, 1},
                                                       {4, 4, "Di", 7.3f, 100},
                                                       {5, 4, "Di", 7.3f, 3}}));
}

// One run of the program: the arguments it gets and the whole standard output it must give,
// compared byte for byte.
struct decimals_case {
    const char* what;
    std::vector<std::string> args;
    std::string output;
};

// GoogleTest finds this overload through the argument's type and prints the case's words in its
// messages, instead of the bytes of the struct.
void PrintTo(const decimals_case& c, std::ostream* os) {
    *os << c.what;
}

// The halves tell the rule from printf's: -0.125 in cents is -0.13, not -0.12, and 2.5 in whole
// units is 3, not 2. An amount that rounds to zero loses its minus sign, as -0.125 becomes 0. The
// last line of the summary in whole units adds the amounts as shown: 1 + 0 + 3 + 752 = 756, where
// the unrounded sum, 755.280020, would give 755.
const decimals_case decimals_cases[] = {
    {"customers in cents",
     {"customers", "--decimals", "2", "-O", "csv"},
     "number,name,price\r\n1,Ann,1.01\r\n2,Bo,-0.13\r\n3,Cy,2.50\r\n4,Di,7.30\r\n"},
    {"customers in whole units as JSON numbers",
     {"customers", "--decimals", "0", "-O", "json"},
     "[\n{\"number\":1,\"name\":\"Ann\",\"price\":1},\n"
     "{\"number\":2,\"name\":\"Bo\",\"price\":0},\n"
     "{\"number\":3,\"name\":\"Cy\",\"price\":3},\n"
     "{\"number\":4,\"name\":\"Di\",\"price\":7}\n]\n"},
    {"bills in cents in columns",
     {"bills", "--decimals", "2"},
     "    bill  customer  name                        price     units           total\n"
     "       1         1  Ann                          1.01         1            1.01\n"
     "       2         2  Bo                          -0.13         1           -0.13\n"
     "       3         3  Cy                           2.50         1            2.50\n"
     "       4         4  Di                           7.30       100          730.00\n"
     "       5         4  Di                           7.30         3           21.90\n"},
    {"bills to one decimal as JSON",
     {"bills", "--decimals", "1", "-O", "json", "--from", "2", "--to", "4"},
     "[\n{\"bill\":2,\"customer\":2,\"name\":\"Bo\",\"price\":-0.1,\"units\":1,\"total\":-0.1},\n"
     "{\"bill\":3,\"customer\":3,\"name\":\"Cy\",\"price\":2.5,\"units\":1,\"total\":2.5},\n"
     "{\"bill\":4,\"customer\":4,\"name\":\"Di\",\"price\":7.3,\"units\":100,\"total\":730.0}\n"
     "]\n"},
    {"a summary in cents",
     {"summary", "--decimals", "2", "-O", "csv"},
     "customer,name,bills,units,total\r\n1,Ann,1,1,1.01\r\n2,Bo,1,1,-0.13\r\n"
     "3,Cy,1,1,2.50\r\n4,Di,2,103,751.90\r\n"},
    {"a summary in whole units with its sums",
     {"summary", "--decimals", "0"},
     "customer  name                    bills       units             total\n"
     "       1  Ann                         1           1                 1\n"
     "       2  Bo                          1           1                 0\n"
     "       3  Cy                          1           1                 3\n"
     "       4  Di                          2         103               752\n"
     "     all                              5         106               756\n"},
    {"a summary to six decimals",
     {"summary", "--decimals", "6", "-O", "csv"},
     "customer,name,bills,units,total\r\n1,Ann,1,1,1.005000\r\n2,Bo,1,1,-0.125000\r\n"
     "3,Cy,1,1,2.500000\r\n4,Di,2,103,751.900020\r\n"},
};

// The cases run in a suite called Cases/Decimals, so the plain test further down can use the name
// Decimals too. That one does not derive from this class and has no parameter.
class Decimals : public ::testing::TestWithParam<decimals_case> {};

// Each case writes its own register into a new folder, so no case depends on another. The
// program's error text goes into the failure message, since a refused option would otherwise show
// only as an empty output.
TEST_P(Decimals, RoundTheShownAmountsHalfAwayFromZero) {
    const decimals_case& c = GetParam();
    support::scratch_folder folder("report-decimals");
    write_register(folder);
    const support::run_result r = report_test::run_report(c.args, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    EXPECT_EQ(r.output, c.output);
}

// Test names come from the words of each case. GoogleTest stops on two equal names in one suite,
// so a new case needs words of its own.
INSTANTIATE_TEST_SUITE_P(Cases, Decimals, ::testing::ValuesIn(decimals_cases),
                         support::named_by_what{});

// Runs each command in each format twice, without the option and with 6, and compares the two
// outputs with each other, so no expected listing has to be kept here.
TEST(SixDecimals, AreTheBytesWithoutTheOption) {
    support::scratch_folder folder("report-decimals");
    write_register(folder);
    for (const char* command : {"customers", "bills", "summary"}) {
        for (const char* f : {"txt", "csv", "json"}) {
            SCOPED_TRACE(std::string(command) + " " + f);
            const support::run_result plain =
                report_test::run_report({command, "-O", f}, folder.path());
            EXPECT_EQ(report_test::run_report({command, "-O", f, "--decimals", "6"}, folder.path())
                          .output,
                      plain.output);
            // Two runs that failed alike would also agree. The first customer's 1.005000 stands in
            // each of the nine listings, as price or as total, and proves that there was something
            // to compare.
            EXPECT_NE(plain.output.find("1.005000"), std::string::npos) << plain.output;
        }
    }
}

TEST(Decimals, LeaveAmountsThatAreNotFiniteAsTheScreenShowsThem) {
    support::scratch_folder folder("report-decimals");
    const float inf = std::numeric_limits<float>::infinity();
    // No cust.txt is written: the listing of bills is made from bill1.txt alone.
    folder.write("bill1.txt",
                 report_test::bills_file(
                     {{1, 1, "Inf", inf, 2}, {2, 1, "Minus", -inf, 3}, {3, 1, "Half", 0.5f, 5}}));
    const support::run_result csv =
        report_test::run_report({"bills", "--decimals", "0", "-O", "csv"}, folder.path());
    // The finite bill shows that the total is rounded from its own value and not from the rounded
    // price: 0.5 becomes 1, but 0.5 times 5 is 2.5 and becomes 3, not 5.
    EXPECT_EQ(csv.output,
              "bill,customer,name,price,units,total\r\n1,1,Inf,inf,2,inf\r\n"
              "2,1,Minus,-inf,3,-inf\r\n3,1,Half,1,5,3\r\n");
    const support::run_result json =
        report_test::run_report({"bills", "--decimals", "2", "-O", "json"}, folder.path());
    // JSON has no number for infinity, so price and total become null whatever the decimals, while
    // the finite row beside them still gets its two.
    EXPECT_EQ(json.output,
              "[\n{\"bill\":1,\"customer\":1,\"name\":\"Inf\",\"price\":null,\"units\":2,"
              "\"total\":null},\n"
              "{\"bill\":2,\"customer\":1,\"name\":\"Minus\",\"price\":null,\"units\":3,"
              "\"total\":null},\n"
              "{\"bill\":3,\"customer\":1,\"name\":\"Half\",\"price\":0.50,\"units\":5,"
              "\"total\":2.50}\n]\n");
}

// The message is the first line of the error output only; the test adds the line that points to
// the help.
struct refused_decimals {
    const char* what;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const refused_decimals& c, std::ostream* os) {
    *os << c.what;
}

// Both sides of the range 0 to 6 are covered, and a word, a missing value and a command that does
// not take the option. Giving the option twice is refused even when both values agree.
const refused_decimals refused_decimals_cases[] = {
    {"seven",
     {"bills", "--decimals", "7"},
     "tessarin-report: --decimals: 7 is out of range (0 to 6)"},
    {"below zero",
     {"summary", "--decimals=-1"},
     "tessarin-report: --decimals: -1 is out of range (0 to 6)"},
    {"no number",
     {"customers", "--decimals", "two"},
     "tessarin-report: --decimals: two is not a number"},
    {"no value", {"customers", "--decimals"}, "tessarin-report: --decimals needs a value"},
    {"given twice",
     {"bills", "--decimals", "2", "--decimals", "2"},
     "tessarin-report: --decimals given more than once"},
    {"for check",
     {"check", "--decimals", "2"},
     "tessarin-report: --decimals is not an option of check"},
};

class RefusedDecimals : public ::testing::TestWithParam<refused_decimals> {};

// The register itself is sound, so the option alone can cause the refusal. Status 2 must come with
// an empty standard output: no part of a listing may be written before the arguments are judged.
TEST_P(RefusedDecimals, AreAUsageError) {
    const refused_decimals& c = GetParam();
    support::scratch_folder folder("report-decimals");
    write_register(folder);
    const support::run_result r = report_test::run_report(c.args, folder.path());
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    EXPECT_EQ(r.output, "");
    // The whole error output is compared, so a second message or a missing hint fails as well.
    EXPECT_EQ(r.errors, c.message + "\ntessarin-report: try 'tessarin-report --help'\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDecimals, ::testing::ValuesIn(refused_decimals_cases),
                         support::named_by_what{});

}  // namespace
