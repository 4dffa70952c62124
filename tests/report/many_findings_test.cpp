// More than twenty findings of one kind in a file: twenty are shown, and
// one line counts the rest by the kind's own words; CSV lists them all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "captured_run.hpp"
#include "report_runs.hpp"
#include "support/case_name.hpp"
#include "support/scratch_folder.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// Must stay above shown, or there is no line that counts the rest. With 25 and 20 that line says 5
// more.
constexpr int many = 25;
constexpr int shown = 20;

// One kind of damage, made 25 times over, with the texts that show how it is reported.
struct many_case {
    const char* what;
    // The register, from a sound one of `many` customers with a bill each.
    std::function<void(std::vector<customer>&, std::vector<bill>&)> change;
    const char* file;
    const char* finding;  // a piece of each finding's line
    const char* counted;  // what the line of the rest calls them
};

void PrintTo(const many_case& c, std::ostream* os) {
    *os << c.what;
}

const many_case many_cases[] = {
    {"repeated bill numbers",
     [](std::vector<customer>&, std::vector<bill>& b) {
         // Appends a copy of each of the 25 bills, which gives 50 records with each number on two
         // of them. The index stays below 25, so the copies are not copied again.
         for (int i = 0; i < many; ++i) b.push_back(b[static_cast<std::size_t>(i)]);
     },
     "bill1.txt", " is on 2 records", "numbers on several records"},
    {"bills with another name",
     [](std::vector<customer>&, std::vector<bill>& b) {
         // Only the bills change; each still names an existing customer, whose name is now another
         // one.
         for (bill& one : b) one.name = "Someone Else";
     },
     "bill1.txt", "carries another name than customer",
     "bills with another name than their customer's"},
    {"names without their zero byte",
     [](std::vector<customer>& c, std::vector<bill>& b) {
         // The name has exactly 20 characters, which fills the field and leaves no place for a
         // zero byte. The bills get the same name, so that they still agree with their customers.
         for (customer& one : c) one.name = "Twenty Letters Long!";
         for (bill& one : b) one.name = "Twenty Letters Long!";
     },
     "cust.txt", "has no zero byte at its end", "names without their zero byte"},
};

// The check is given no folder and works in the current one, hence the change of folder. The order
// of the members matters: the folder must exist before the change, and the change is undone before
// the folder is removed.
class ManyFindings : public ::testing::TestWithParam<many_case> {
  protected:
    support::scratch_folder folder_{"check-many"};
    support::current_folder_change here_{folder_.path()};
};

// Moves on by one character after each find, so overlapping matches count too: "aa" is twice in
// "aaa".
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST_P(ManyFindings, ShowTwentyAndCountTheRest) {
    const many_case& c = GetParam();
    std::vector<customer> customers;
    std::vector<bill> bills;
    // Customer n has bill n with the same name and price, so the register is sound until the case
    // changes it.
    for (std::int32_t n = 1; n <= many; ++n) {
        customers.push_back({n, "Ann Lee", 5.5f});
        bills.push_back({n, n, "Ann Lee", 5.5f, 10});
    }
    c.change(customers, bills);
    folder_.write("cust.txt", report_test::customers_file(customers));
    folder_.write("bill1.txt", report_test::bills_file(bills));
    // Both counters hold the highest number in use. This stays true in each case, as none of the
    // changes brings in a new number.
    folder_.write("cus.txt", std::to_string(many));
    folder_.write("bi.txt", std::to_string(many));

    // Findings give status 1, but they belong to the output and leave the error output empty.
    report_test::captured_run txt({"tessarin-report", "check"});
    EXPECT_EQ(txt.run(), 1);
    EXPECT_EQ(txt.errors, "");
    EXPECT_EQ(count_of(txt.output, c.finding), static_cast<std::size_t>(shown)) << txt.output;
    // For the first case this is "bill1.txt: 5 more numbers on several records" and the hint at
    // CSV.
    EXPECT_NE(txt.output.find(std::string(c.file) + ": " + std::to_string(many - shown) + " more " +
                              c.counted + "; `tessarin-report check -O csv` lists them all\n"),
              std::string::npos)
        << txt.output;

    report_test::captured_run csv({"tessarin-report", "check", "-O", "csv"});
    EXPECT_EQ(csv.run(), 1);
    EXPECT_EQ(count_of(csv.output, c.finding), static_cast<std::size_t>(many)) << csv.output;
    // CSV lists all 25, so no line may count a rest.
    EXPECT_EQ(csv.output.find(" more "), std::string::npos) << csv.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ManyFindings, ::testing::ValuesIn(many_cases),
                         support::named_by_what{});

}  // namespace
