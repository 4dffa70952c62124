// tessarin-report check: a sound register, and each planted problem alone
// in one, found and said as "FILE: what"; the files are byte for byte the
// same afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "report_runs.hpp"
#include "support/case_name.hpp"
#include "support/quote.hpp"

namespace {

using report_test::bill;
using report_test::customer;

const std::vector<customer> sound_customers = {
    {1, "Ann Lee", 5.5f}, {2, "Bo Smith", 2.25f}, {3, "Cy Dee", 1.0f}};
const std::vector<bill> sound_bills = {{1, 1, "Ann Lee", 5.5f, 120},
                                       {2, 2, "Bo Smith", 2.25f, 7},
                                       {3, 1, "Ann Lee", 5.5f, 99},
                                       {4, 3, "Cy Dee", 1.0f, 10}};

void write_sound(const support::scratch_folder& f) {
    f.write("cust.txt", report_test::customers_file(sound_customers));
    f.write("bill1.txt", report_test::bills_file(sound_bills));
    f.write("cus.txt", "3");
    f.write("bi.txt", "4");
}

std::vector<customer> customers_with(const std::function<void(std::vector<customer>&)>& change) {
    std::vector<customer> c = sound_customers;
    change(c);
    return c;
}

std::vector<bill> bills_with(const std::function<void(std::vector<bill>&)>& change) {
    std::vector<bill> b = sound_bills;
    change(b);
    return b;
}

struct planted_problem {
    const char* what;
    std::function<void(const support::scratch_folder&)> plant;  // on a sound register
    std::vector<std::string> findings;                          // the lines check writes
};

// The case's own words, in test names and messages.
void PrintTo(const planted_problem& c, std::ostream* os) {
    *os << c.what;
}

const std::vector<planted_problem> planted_problems = {
    {"partial customer record",
     [](const auto& f) { f.append("cust.txt", "torn!"); },
     {"cust.txt: ends in a partial record of 5 bytes (a write cut short)"}},
    {"partial bill record",
     [](const auto& f) {
         f.append("bill1.txt", report_test::bill_record(5, 1, "Ann Lee", 5.5f, 1).substr(0, 35));
     },
     {"bill1.txt: ends in a partial record of 35 bytes (a write cut short)"}},
    {"a customer number on two records",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with([](auto& c) {
                     c.push_back({2, "Bo Again", 1.0f});
                 })));
     },
     {"cust.txt: record 4 carries customer number 2, not above the 3 before it",
      "cust.txt: customer number 2 is on 2 records"}},
    {"a bill number on three records",
     [](const auto& f) {
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b.push_back({2, 2, "Bo Smith", 2.25f, 1});
                     b.push_back({2, 3, "Cy Dee", 1.0f, 2});
                 })));
     },
     {"bill1.txt: bill number 2 is on 3 records"}},
    {"customer numbers that do not rise",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(
                                 customers_with([](auto& c) { std::swap(c[1], c[2]); })));
     },
     {"cust.txt: record 3 carries customer number 2, not above the 3 before it"}},
    {"customer numbers that do not rise from the first record",
     [](const auto& f) {
         f.write("cust.txt",
                 report_test::customers_file(customers_with([](auto& c) { c[0].number = 5; })));
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b[0].customer = 5;
                     b[2].customer = 5;
                 })));
         f.write("cus.txt", "5");
     },
     {"cust.txt: record 2 carries customer number 2, not above the 5 before it"}},
    {"numbers not rising at the last customer, bills still compared",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with([](auto& c) {
                     c[1].number = 4;
                     c[2].number = 2;
                 })));
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b[1].customer = 4;
                     b[3].customer = 2;
                     b.push_back({5, 3, "Cy Dee", 1.0f, 1});
                     b.push_back({6, 2, "Bo Smith", 2.25f, 1});
                 })));
         f.write("cus.txt", "4");
         f.write("bi.txt", "6");
     },
     {"cust.txt: record 3 carries customer number 2, not above the 4 before it",
      "bill1.txt: bill 5 (record 5) is for customer 3, who is in no customer record",
      "bill1.txt: bill 6 (record 6) carries another name than customer 2"}},
    {"gaps in the customer numbers are no problem",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file({{2, "Ann Lee", 5.5f},
                                                          {3, "Bo Smith", 2.25f},
                                                          {7, "Cy Dee", 1.0f},
                                                          {8, "Di Fox", 3.0f},
                                                          {20, "Ed Gray", 4.0f}}));
         f.write("bill1.txt", report_test::bills_file({{1, 2, "Ann Lee", 5.5f, 1},
                                                       {2, 20, "Ed Gray", 4.0f, 2},
                                                       {3, 7, "Cy Dee", 1.0f, 3},
                                                       {4, 8, "Di Fox", 3.0f, 4},
                                                       {5, 3, "Bo Smith", 2.25f, 5}}));
         f.write("cus.txt", "20");
         f.write("bi.txt", "5");
     },
     {}},
    {"a bill for a customer number in a gap",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with([](auto& c) {
                     c[1].number = 4;
                     c[2].number = 9;
                 })));
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b[1].customer = 4;
                     b[3].customer = 5;
                 })));
         f.write("cus.txt", "9");
     },
     {"bill1.txt: bill 4 (record 4) is for customer 5, who is in no customer record"}},
    {"bills that cross are no problem",
     [](const auto& f) {
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { std::swap(b[1], b[2]); })));
     },
     {}},
    {"a counter with a line end",
     [](const auto& f) { f.write("cus.txt", "3\n"); },
     {"cus.txt: is damaged: it holds \"3?\", not a number as the program writes it"}},
    {"a counter whose digits are followed by more",
     [](const auto& f) { f.write("bi.txt", "4e3"); },
     {"bi.txt: is damaged: it holds \"4e3\", not a number as the program writes it"}},
    {"a counter with a plus sign",
     [](const auto& f) { f.write("bi.txt", "+4"); },
     {"bi.txt: is damaged: it holds \"+4\", not a number as the program writes it"}},
    {"an empty counter",
     [](const auto& f) { f.write("cus.txt", ""); },
     {"cus.txt: is damaged: it holds \"\", not a number as the program writes it"}},
    {"a negative counter",
     [](const auto& f) { f.write("cus.txt", "-3"); },
     {"cus.txt: is damaged: it holds \"-3\", not a number as the program writes it"}},
    {"a long damaged counter",
     [](const auto& f) { f.write("cus.txt", std::string(40, '9')); },
     {"cus.txt: is damaged: it holds \"99999999999999999999...\", not a number as the program "
      "writes it"}},
    {"a counter behind its records",
     [](const auto& f) { f.write("bi.txt", "2"); },
     {"bi.txt: holds 2, behind the highest bill number 4 in bill1.txt"}},
    {"a counter ahead of its records is no problem",
     [](const auto& f) { f.write("bi.txt", "90"); },
     {}},
    {"a missing counter",
     [](const auto& f) { f.remove("cus.txt"); },
     {"cus.txt: is missing, while cust.txt has records"}},
    {"a missing counter with no records is no problem",
     [](const auto& f) {
         f.remove("bi.txt");
         f.write("bill1.txt", "");
     },
     {}},
    {"a bill for a customer nobody is",
     [](const auto& f) {
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[3].customer = 9; })));
     },
     {"bill1.txt: bill 4 (record 4) is for customer 9, who is in no customer record"}},
    {"bills with no customer file at all",
     [](const auto& f) {
         f.remove("cust.txt");
         f.remove("cus.txt");
         f.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", 5.5f, 1}}));
         f.write("bi.txt", "1");
     },
     {"bill1.txt: bill 1 (record 1) is for customer 1, who is in no customer record"}},
    {"a bill with another name",
     [](const auto& f) {
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[1].name = "Bo Smyth"; })));
     },
     {"bill1.txt: bill 2 (record 2) carries another name than customer 2"}},
    {"a bill with another price, as it was made before a new price",
     [](const auto& f) {
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[2].price = 5.25f; })));
     },
     {}},
    {"bytes after the zero of a name are no problem",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with([](auto& c) {
                     c[0].name = std::string("Ann Lee\0old text", 16);
                 })));
     },
     {}},
    {"a customer name with an escape",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(
                                 customers_with([](auto& c) { c[1].name = "Bo\x1b[2J"; })));
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[1].name = "Bo\x1b[2J"; })));
     },
     {"cust.txt: the name of customer 2 (record 2) has control characters"}},
    {"a customer name with a C1 control",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with([](auto& c) {
                     c[2].name =
                         "Cy\xc2\x9b"
                         "1m";
                 })));
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b[3].name =
                         "Cy\xc2\x9b"
                         "1m";
                 })));
     },
     {"cust.txt: the name of customer 3 (record 3) has control characters"}},
    {"UTF-8 letters are no control",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(
                                 customers_with([](auto& c) { c[2].name = "C\xc2\xa0\xc3\xa9"; })));
         f.write("bill1.txt", report_test::bills_file(
                                  bills_with([](auto& b) { b[3].name = "C\xc2\xa0\xc3\xa9"; })));
     },
     {}},
    {"a bill's own name with a tab and another customer's name",
     [](const auto& f) {
         f.write("bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[0].name = "Ann\tLee"; })));
     },
     {"bill1.txt: bill 1 (record 1) carries another name than customer 1",
      "bill1.txt: the name on bill 1 (record 1) has control characters"}},
    {"a customer name without its zero byte",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(customers_with(
                                 [](auto& c) { c[0].name = "ABCDEFGHIJKLMNOPQRST"; })));
         f.write("bill1.txt", report_test::bills_file(bills_with([](auto& b) {
                     b[0].name = "ABCDEFGHIJKLMNOPQRST";
                     b[2].name = "ABCDEFGHIJKLMNOPQRST";
                 })));
     },
     {"cust.txt: the name of customer 1 (record 1) has no zero byte at its end"}},
    {"a leftover bill deletion",
     [](const auto& f) { f.write("temp.txt", "half"); },
     {"temp.txt: is left over from a bill deletion that did not finish"}},
    {"a leftover customer counter",
     [](const auto& f) { f.write("cus.txt.new", "4"); },
     {"cus.txt.new: is left over from a new customer number that did not finish"}},
    {"a leftover bill counter that is a link",
     [](const auto& f) { ASSERT_EQ(::symlink("bi.txt", f.file("bi.txt.new").c_str()), 0); },
     {"bi.txt.new: is left over from a new bill number that did not finish",
      "bi.txt.new: is not a plain file"}},
    {"a customer file that is a folder",
     [](const auto& f) {
         f.remove("cust.txt");
         f.make_folder("cust.txt");
     },
     {"cust.txt: is not a plain file"}},
    {"a bill file that is a link",
     [](const auto& f) {
         f.write("elsewhere", f.contents("bill1.txt"));
         f.remove("bill1.txt");
         ASSERT_EQ(::symlink("elsewhere", f.file("bill1.txt").c_str()), 0);
     },
     {"bill1.txt: is not a plain file"}},
    {"a counter that is a FIFO",
     [](const auto& f) {
         f.remove("bi.txt");
         ASSERT_EQ(::mkfifo(f.file("bi.txt").c_str(), 0600), 0);
     },
     {"bi.txt: is not a plain file"}},
};

class Check : public ::testing::TestWithParam<planted_problem> {
  protected:
    support::scratch_folder folder_{"report-check"};
};

TEST(SoundRegister, HasNothingToReport) {
    support::scratch_folder folder("report-check");
    write_sound(folder);
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.output << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    const support::run_result json =
        report_test::run_report({"check", "-O", "json"}, folder.path());
    EXPECT_EQ(json.output, "[]\n");
}

TEST(FreshFolder, WithNoFilesIsSound) {
    support::scratch_folder folder("report-check");
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.output << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(folder.snapshot().empty());
}

TEST_P(Check, FindsThePlantedProblemAndChangesNothing) {
    const planted_problem& p = GetParam();
    write_sound(folder_);
    p.plant(folder_);
    const support::folder_snapshot before = folder_.snapshot();
    const support::run_result r = report_test::run_report({"check"}, folder_.path());
    std::string expected;
    for (const std::string& line : p.findings) expected += line + "\n";
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(r.status.exited_with(p.findings.empty() ? 0 : 1)) << r.describe_end();
    EXPECT_EQ(folder_.snapshot(), before) << "check changed the folder";
}

TEST_P(Check, GivesTheSameFindingsAsJsonAndCsv) {
    const planted_problem& p = GetParam();
    write_sound(folder_);
    p.plant(folder_);
    const support::run_result json =
        report_test::run_report({"check", "-O", "json"}, folder_.path());
    const nlohmann::json found = report_test::parse_json(json.output);
    ASSERT_TRUE(found.is_array());
    std::vector<std::string> lines;
    for (const nlohmann::json& f : found) {
        EXPECT_EQ(f.size(), 2U);
        lines.push_back(f.at("file").get<std::string>() + ": " +
                        f.at("problem").get<std::string>());
    }
    EXPECT_EQ(lines, p.findings);
    EXPECT_TRUE(json.status.exited_with(p.findings.empty() ? 0 : 1));

    const auto rows = report_test::csv_rows(
        report_test::run_report({"check", "-O", "csv"}, folder_.path()).output);
    ASSERT_EQ(rows.size(), p.findings.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "problem"}));
    for (std::size_t i = 0; i < p.findings.size(); ++i)
        EXPECT_EQ(rows[i + 1][0] + ": " + rows[i + 1][1], p.findings[i]);
}

INSTANTIATE_TEST_SUITE_P(Planted, Check, ::testing::ValuesIn(planted_problems),
                         support::named_by_what{});

TEST(CheckInAnotherFolder, NamesTheFilesWithTheFolder) {
    support::scratch_folder folder("report-check");
    const std::string reg = folder.make_folder("reg");
    support::scratch_folder unused("report-other");
    write_sound(folder);
    for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) {
        ASSERT_EQ(::rename(folder.file(name).c_str(), (reg + "/" + name).c_str()), 0);
    }
    ASSERT_EQ(::truncate((reg + "/bi.txt").c_str(), 0), 0);
    const support::run_result r = report_test::run_report({"-C", "reg", "check"}, folder.path());
    EXPECT_EQ(r.output,
              "reg/bi.txt: is damaged: it holds \"\", not a number as the program writes it\n");
    EXPECT_TRUE(r.status.exited_with(1));
}

// Many blocks of each file: a repeat between the first and the last bill, a
// customer out of order in the middle, a bill unlike its customer near the
// end.
TEST(LargeRegister, FindsProblemsAcrossTheStretchesOfItsFiles) {
    support::scratch_folder folder("report-check");
    constexpr std::int32_t n = 600000;
    std::string customers;
    std::string bills;
    customers.reserve(static_cast<std::size_t>(n) * 28);
    bills.reserve(static_cast<std::size_t>(n) * 36);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t number =
            i == n / 2 ? n / 2 - 1 : i;  // the middle one repeats the one before
        const std::string name = "customer " + std::to_string(number);
        customers += report_test::customer_record(number, name, 2.5f);
        const std::int32_t bill_number = i == n ? 1 : i;
        bills += report_test::bill_record(
            bill_number, i == n / 2 ? i - 1 : i,
            i == n - 7 ? "someone else" : "customer " + std::to_string(i == n / 2 ? i - 1 : i),
            2.5f, 100);
    }
    folder.write("cust.txt", customers);
    folder.write("bill1.txt", bills);
    folder.write("cus.txt", std::to_string(n));
    folder.write("bi.txt", std::to_string(n - 1));
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    const std::string middle = std::to_string(n / 2 - 1);
    EXPECT_EQ(r.output, "cust.txt: record " + std::to_string(n / 2) + " carries customer number " +
                            middle + ", not above the " + middle +
                            " before it\n"
                            "cust.txt: customer number " +
                            middle +
                            " is on 2 records\n"
                            "bill1.txt: bill " +
                            std::to_string(n - 7) + " (record " + std::to_string(n - 7) +
                            ") carries another name than customer " + std::to_string(n - 7) +
                            "\n"
                            "bill1.txt: bill number 1 is on 2 records\n");
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
}

// A register of n customers and one bill for each, numbered as number(i)
// says for the customer of record i, the names following the numbers.
void write_register(const support::scratch_folder& folder, std::int32_t n,
                    const std::function<std::int32_t(std::int32_t)>& number) {
    std::string customers;
    std::string bills;
    std::int32_t highest = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t c = number(i);
        highest = std::max(highest, c);
        customers += report_test::customer_record(c, "customer " + std::to_string(c), 2.5f);
        bills += report_test::bill_record(i, c, "customer " + std::to_string(c), 2.5f, 1);
    }
    folder.write("cust.txt", customers);
    folder.write("bill1.txt", bills);
    folder.write("cus.txt", std::to_string(highest));
    folder.write("bi.txt", std::to_string(n));
}

// Records in several blocks of the record reader, the place at record 9363
// cut by the first block's end.
constexpr std::int32_t records_in_blocks = 30000;

TEST(LargeRegister, WithGapsInItsCustomerNumbersIsSound) {
    const std::vector<std::function<std::int32_t(std::int32_t)>> numberings = {
        [](std::int32_t i) { return i + 10; },                             // from above 1
        [](std::int32_t i) { return i + i / 1000; },                       // a gap each 1000
        [](std::int32_t i) { return i == 1 ? 1 : i + 5; },                 // after the first
        [](std::int32_t i) { return i < records_in_blocks ? i : i + 1; },  // before the last
        [](std::int32_t i) { return i < 9363 ? i : i + 2; },               // where a block ends
    };
    for (std::size_t k = 0; k < numberings.size(); ++k) {
        SCOPED_TRACE("numbering " + std::to_string(k));
        support::scratch_folder folder("report-check");
        write_register(folder, records_in_blocks, numberings[k]);
        const support::run_result r = report_test::run_report({"check"}, folder.path());
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    }
}

// Two neighbours swapped at each place: found there, and every bill still
// finds its customer.
TEST(LargeRegister, FindsCustomersThatDoNotRiseAnywhereInTheFile) {
    for (const std::int32_t place : {2, 9363, 9364, records_in_blocks / 2, records_in_blocks}) {
        SCOPED_TRACE("record " + std::to_string(place));
        support::scratch_folder folder("report-check");
        write_register(folder, records_in_blocks, [&](std::int32_t i) {
            return i == place ? place - 1 : i == place - 1 ? place : i;
        });
        folder.append("bill1.txt",
                      report_test::bill_record(records_in_blocks + 1, 0, "nobody", 2.5f, 1));
        folder.write("bi.txt", std::to_string(records_in_blocks + 1));
        const support::run_result r = report_test::run_report({"check"}, folder.path());
        const std::string last = std::to_string(records_in_blocks + 1);
        EXPECT_EQ(r.output, "cust.txt: record " + std::to_string(place) +
                                " carries customer number " + std::to_string(place - 1) +
                                ", not above the " + std::to_string(place) +
                                " before it\n"
                                "bill1.txt: bill " +
                                last + " (record " + last +
                                ") is for customer 0, who is in no customer record\n");
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
    }
}

TEST(UnreadableFile, IsSaidOnStandardErrorAndTheCheckGoesOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    support::scratch_folder folder("report-check");
    write_sound(folder);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.file("bill1.txt").c_str(), 0600);
    folder.write("temp.txt", "x");
    const support::run_result r =
        report_test::run_report_as(report_test::nobody_uid(), {"check"}, folder.path());
    EXPECT_EQ(r.errors, "tessarin-report: bill1.txt: cannot open: Permission denied\n");
    EXPECT_EQ(r.output, "temp.txt: is left over from a bill deletion that did not finish\n");
    EXPECT_TRUE(r.status.exited_with(1));
}

}  // namespace
