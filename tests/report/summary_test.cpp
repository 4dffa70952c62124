// The summary: each customer's bills, units and total, checked against sums
// the test works out from the records it wrote, and read back by the real
// CSV and JSON parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report_runs.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// A six-decimal text as an integer of millionths, and back: "-1.500000" is
// -1500000.
std::int64_t millionths_of(const std::string& text) {
    // The sign is set aside first, since "-0.500000" has the whole part "-0", which stoll reads as
    // plain 0. The fraction must have all six digits: "1.5" would come out as 1000005. Amounts
    // must stay below about 9.2 * 10^12 to fit 64 bits of millionths.
    const bool negative = text.starts_with('-');
    const std::string digits = negative ? text.substr(1) : text;
    const std::size_t point = digits.find('.');
    const std::int64_t value =
        std::stoll(digits.substr(0, point)) * 1000000 + std::stoll(digits.substr(point + 1));
    return negative ? -value : value;
}

std::string text_of(std::int64_t millionths) {
    // Division truncates towards zero and the remainder takes the sign of the dividend, hence abs:
    // -1500000 gives -1 and 500000.
    const std::int64_t whole = millionths / 1000000;
    const std::int64_t fraction = std::abs(millionths % 1000000);
    char text[48];
    // A whole part of 0 cannot show a sign, so it is added by hand: -500000 gives "-0.500000".
    std::snprintf(text, sizeof text, "%s%lld.%06lld", millionths < 0 && whole == 0 ? "-" : "",
                  static_cast<long long>(whole), static_cast<long long>(fraction));
    return text;
}

// A bill's total as the display shows it, in millionths: the summary adds
// these exactly.
std::int64_t shown_total(float price, std::int32_t units) {
    // The product is taken in double and rounded to six decimals before it becomes an integer:
    // 0.1f times 3 is 0.3000000045, shown as 0.300000, so 300000. The price must be finite, as
    // stoll throws on "inf".
    return millionths_of(report_test::fixed6(static_cast<double>(price) * units));
}

// What one row of the summary should say, and also the accumulator for the line of the sums of
// all. The counts are 64 bits wide because the units of several bills can pass 32 bits.
struct expected_row {
    std::int32_t customer = 0;
    std::string name;
    std::int64_t bills = 0;
    std::int64_t units = 0;
    std::int64_t total = 0;  // millionths
};

// The rows the summary should give: customers in file order, each bill
// counted for the first customer record with its number.
std::vector<expected_row> sums_of(const std::vector<customer>& customers,
                                  const std::vector<bill>& bills) {
    std::vector<expected_row> rows;
    std::map<std::int32_t, std::size_t> first_of;
    for (const customer& c : customers) {
        // try_emplace leaves an existing entry alone, so a repeated number keeps pointing at its
        // first record. The later record still gets a row below, which stays at zero. Indexes are
        // kept rather than pointers, as push_back may move the rows.
        first_of.try_emplace(c.number, rows.size());
        rows.push_back({c.number, c.name, 0, 0, 0});
    }
    for (const bill& b : bills) {
        auto found = first_of.find(b.customer);
        // A bill of no customer record is in no row, and so not in the sums of all either.
        if (found == first_of.end()) continue;
        expected_row& row = rows[found->second];
        ++row.bills;
        row.units += b.units;
        row.total += shown_total(b.price, b.units);
    }
    return rows;
}

// A newline at the very end adds no empty line, so the size is the number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits at any run of spaces, so column widths do not matter; a name such as "Ann Lee" becomes
// two words.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Fixture for a register in a scratch folder of its own. A test calls write() to make both files
// and the rows expected of them, then run(), then the expect_ function for the format it asked
// for. Tests whose amounts do not fit millionths in 64 bits write the files themselves and compare
// with literal text instead.
class Summary : public ::testing::Test {
  protected:
    void write(const std::vector<customer>& customers, const std::vector<bill>& bills) {
        folder_.write("cust.txt", report_test::customers_file(customers));
        folder_.write("bill1.txt", report_test::bills_file(bills));
        // Worked out from the arguments, not read from the files, so a test may replace a file
        // afterwards and keep these sums.
        expected_ = sums_of(customers, bills);
    }

    support::run_result run(std::vector<std::string> args) {
        // args is a copy, so the subcommand can be put in front of the caller's options.
        args.insert(args.begin(), "summary");
        return report_test::run_report(args, folder_.path());
    }

    void expect_csv(const std::string& output) const {
        const auto rows = report_test::csv_rows(output);
        // One more than the customers, for the header. The ASSERT guards the indexing below, but
        // it leaves only this helper: the test itself goes on.
        ASSERT_EQ(rows.size(), expected_.size() + 1) << output;
        EXPECT_EQ(rows[0],
                  (std::vector<std::string>{"customer", "name", "bills", "units", "total"}));
        for (std::size_t i = 0; i < expected_.size(); ++i) {
            const expected_row& e = expected_[i];
            EXPECT_EQ(rows[i + 1], (std::vector<std::string>{
                                       std::to_string(e.customer), e.name, std::to_string(e.bills),
                                       std::to_string(e.units), text_of(e.total)}))
                << "row " << i + 1;
        }
    }

    void expect_json(const std::string& output) const {
        const nlohmann::json rows = report_test::parse_json(output);
        ASSERT_EQ(rows.size(), expected_.size()) << output;
        for (std::size_t i = 0; i < expected_.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const expected_row& e = expected_[i];
            const nlohmann::json& row = rows[i];
            // Five members in all, and each of the five is read by name below, so a row can
            // neither lack one nor carry an extra one. at() throws when a name is missing.
            EXPECT_EQ(row.size(), 5U);
            EXPECT_EQ(row.at("customer").get<std::int32_t>(), e.customer);
            EXPECT_EQ(row.at("name").get<std::string>(), e.name);
            EXPECT_EQ(row.at("bills").get<std::int64_t>(), e.bills);
            EXPECT_EQ(row.at("units").get<std::int64_t>(), e.units);
            // The total with six decimals, as the text of the sum says.
            EXPECT_EQ(row.at("total").get<double>(),
                      std::strtod(text_of(e.total).c_str(), nullptr));
        }
    }

    // txt: the header, a line for each customer, and one of the sums.
    void expect_txt(const std::string& output) const {
        const std::vector<std::string> lines = lines_of(output);
        // The header and the sums make the two extra lines. The customer lines between are only
        // counted here; their contents are compared by expect_csv and expect_json.
        ASSERT_EQ(lines.size(), expected_.size() + 2) << output;
        EXPECT_EQ(words_of(lines[0]),
                  (std::vector<std::string>{"customer", "name", "bills", "units", "total"}));
        // Added from the expected rows as integers, so the last line must equal the sum of the
        // totals as shown, not a sum of unrounded products.
        expected_row all;
        for (const expected_row& e : expected_) {
            all.bills += e.bills;
            all.units += e.units;
            all.total += e.total;
        }
        EXPECT_EQ(words_of(lines.back()),
                  (std::vector<std::string>{"all", std::to_string(all.bills),
                                            std::to_string(all.units), text_of(all.total)}));
    }

    support::scratch_folder folder_{"report-summary"};
    // In the order of the customers file. Filled by write(), and a test may drop rows from it
    // before comparing.
    std::vector<expected_row> expected_;
};

// Runs the same large register through all three formats, so that a sum that goes wrong in one
// writer only is seen too.
TEST_F(Summary, OfAThousandRandomBillsHoldsEachCustomersSums) {
    // A fixed seed: mt19937 gives the same sequence everywhere, so a failure can be repeated.
    std::mt19937 random(24);
    std::vector<customer> customers;
    for (std::int32_t n = 1; n <= 60; ++n) {
        // Some names that CSV must quote; the last ten customers have no bills.
        std::string name = "Customer " + std::to_string(n);
        // For n = 7 the name is Lee, "Ann" 7, which CSV must write as "Lee, ""Ann"" 7". These
        // names stay under the 20 bytes of the field, so none is cut.
        if (n % 7 == 0) name = "Lee, \"Ann\" " + std::to_string(n);
        if (n % 11 == 0) name = "\"Q\" " + std::to_string(n);
        customers.push_back({n, name, static_cast<float>(random() % 10000) / 100.0f});
    }
    std::vector<bill> bills;
    for (std::int32_t n = 1; n <= 1000; ++n) {
        const customer& c = customers[random() % 50];
        // From 0 to 100000 units, so bills of no units can occur. At prices up to 99.99 a total
        // stays below 10^7, and a thousand of them fit easily in 64 bits of millionths.
        const auto units = static_cast<std::int32_t>(random() % 100001);
        bills.push_back(
            {n, c.number, c.name, static_cast<float>(random() % 10000) / 100.0f, units});
    }
    // Units beyond what 32 bits can add up: three bills near the largest.
    for (std::int32_t n = 1001; n <= 1003; ++n)
        bills.push_back({n, 3, customers[2].name, 0.5f, 2'000'000'000});
    write(customers, bills);
    // Index 2 is customer 3. Its three large bills alone give 6,000,000,000 units, above 2^32 =
    // 4,294,967,296; the check makes sure the data still goes past 32 bits if it is changed.
    ASSERT_GT(expected_[2].units, std::int64_t{1} << 32);

    const support::run_result csv = run({"-O", "csv"});
    EXPECT_TRUE(csv.clean_exit()) << csv.describe_end() << csv.errors;
    expect_csv(csv.output);
    const support::run_result json = run({"-O", "json"});
    EXPECT_TRUE(json.clean_exit()) << json.describe_end() << json.errors;
    expect_json(json.output);
    // Without -O the program is expected to write txt.
    const support::run_result txt = run({});
    EXPECT_TRUE(txt.clean_exit()) << txt.describe_end() << txt.errors;
    expect_txt(txt.output);
    EXPECT_EQ(csv.errors + json.errors + txt.errors, "");
}

// An amount with two decimals as an integer of cents: "-1.05" is -105; a
// test failure when the text has not two decimals.
std::int64_t cents_of(const std::string& text) {
    // The shortest text allowed is like "0.05", four characters with the point third from the end.
    EXPECT_TRUE(text.size() >= 4 && text[text.size() - 3] == '.') << text;
    std::string digits = text;
    // Dropping the point leaves the sign in place, so even "-0.05" becomes "-005" and reads as -5.
    digits.erase(digits.size() - 3, 1);
    return std::stoll(digits);
}

// A six-decimal text rounded to cents, half away from zero, as a ledger
// rounds it.
std::int64_t rounded_cents(const std::string& six_decimals) {
    const std::int64_t m = millionths_of(six_decimals);
    // Adding half a cent to the size and then truncating rounds halves away from zero: "0.125000"
    // is 125000, plus 5000 is 130000, over 10000 is 13. Working on the absolute value makes
    // "-0.125000" give -13 in the same way.
    const std::int64_t cents = (std::abs(m) + 5000) / 10000;
    return m < 0 ? -cents : cents;
}

// Each bill's customer and total, in cents, as a bills listing gives them.
std::vector<std::pair<std::int32_t, std::int64_t>> listed_totals(const support::run_result& r,
                                                                 const std::string& f) {
    std::vector<std::pair<std::int32_t, std::int64_t>> totals;
    if (f == "json") {
        for (const nlohmann::json& row : report_test::parse_json(r.output)) {
            // A double holds most cents only nearly, so the amount times 100 is rounded to the
            // nearest integer rather than cut.
            totals.emplace_back(row.at("customer").get<std::int32_t>(),
                                std::llround(row.at("total").get<double>() * 100));
        }
    } else if (f == "csv") {
        const auto rows = report_test::csv_rows(r.output);
        // Starts at 1 to pass the header. In a bills row the customer is field 1 and the total
        // field 5.
        for (std::size_t i = 1; i < rows.size(); ++i)
            totals.emplace_back(std::stoi(rows[i][1]), cents_of(rows[i][5]));
    } else {
        const std::vector<std::string> lines = lines_of(r.output);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // The customer is the second word, but the total is taken from the end, as the number
            // of words in a name varies. Each line after the header counts as a bill.
            const std::vector<std::string> words = words_of(lines[i]);
            totals.emplace_back(std::stoi(words[1]), cents_of(words.back()));
        }
    }
    return totals;
}

// Each row's customer and total, in cents, as a summary gives them; in txt
// the line of the sums of all has customer 0.
std::vector<std::pair<std::int32_t, std::int64_t>> summed_totals(const support::run_result& r,
                                                                 const std::string& f) {
    std::vector<std::pair<std::int32_t, std::int64_t>> totals;
    if (f == "json") {
        for (const nlohmann::json& row : report_test::parse_json(r.output)) {
            totals.emplace_back(row.at("customer").get<std::int32_t>(),
                                std::llround(row.at("total").get<double>() * 100));
        }
    } else if (f == "csv") {
        const auto rows = report_test::csv_rows(r.output);
        // A summary row has the customer first and the total as field 4, unlike a row of the bills
        // listing.
        for (std::size_t i = 1; i < rows.size(); ++i)
            totals.emplace_back(std::stoi(rows[i][0]), cents_of(rows[i][4]));
    } else {
        const std::vector<std::string> lines = lines_of(r.output);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> words = words_of(lines[i]);
            // 0 can stand for the sums of all because the customers here are numbered from 1.
            totals.emplace_back(words[0] == "all" ? 0 : std::stoi(words[0]),
                                cents_of(words.back()));
        }
    }
    return totals;
}

// Prices with three decimals, many a total a half cent; and the halves
// that rounding the double itself would take the other way.
TEST_F(Summary, InCentsEachTotalIsTheSumOfItsRoundedRowsInEachFormat) {
    // The comparison goes in three steps: each listed row against a rounding done here, the rows
    // added up by customer, and then the summary against those sums.
    std::mt19937 random(44);
    std::vector<customer> customers;
    for (std::int32_t n = 1; n <= 40; ++n)
        customers.push_back({n, "Customer " + std::to_string(n), 1.0f});
    std::vector<bill> bills;
    for (std::int32_t n = 1; n <= 1000; ++n) {
        // Prices run from -50.000 to 99.999. The cast to a signed type comes before the
        // subtraction, which in unsigned arithmetic would wrap for draws under 50000.
        const float price =
            static_cast<float>(static_cast<std::int32_t>(random() % 150000) - 50000) / 1000.0f;
        // About a third of the bills have one unit, so that their total is the price itself and
        // keeps its third decimal; a 5 there is an exact half cent once shown.
        const auto units = random() % 3 == 0 ? 1 : static_cast<std::int32_t>(random() % 100001);
        // Picks among the first 35 customers, so the last five have no bills and must show zero.
        const customer& c = customers[random() % 35];
        bills.push_back({n, c.number, c.name, price, units});
    }
    // These should give 101, 13, -13, 268 and 2 cents. 1.005f is stored as about 1.004999995, so
    // rounding the double gives 100, while its six-decimal text 1.005000 rounds to 101.
    for (float price : {1.005f, 0.125f, -0.125f, 2.675f, 0.015f})
        bills.push_back({static_cast<std::int32_t>(bills.size() + 1), 1, "Customer 1", price, 1});
    write(customers, bills);
    // Rounded first and added afterwards: two bills of 1.005 make 202 cents, where rounding their
    // sum of 2.01 would make 201.
    std::map<std::int32_t, std::int64_t> expected_cents;
    for (const bill& b : bills)
        expected_cents[b.customer] +=
            rounded_cents(report_test::fixed6(static_cast<double>(b.price) * b.units));

    for (const std::string f : {"txt", "csv", "json"}) {
        SCOPED_TRACE(f);
        const support::run_result listed =
            report_test::run_report({"bills", "--decimals", "2", "-O", f}, folder_.path());
        const support::run_result summed = run({"--decimals", "2", "-O", f});
        EXPECT_TRUE(listed.clean_exit() && summed.clean_exit()) << listed.errors << summed.errors;
        const auto rows = listed_totals(listed, f);
        // ASSERT, because the rows are matched with the bills by index below, which also requires
        // the listing to keep the order of the file.
        ASSERT_EQ(rows.size(), bills.size());
        std::map<std::int32_t, std::int64_t> of_rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].second, rounded_cents(report_test::fixed6(
                                          static_cast<double>(bills[i].price) * bills[i].units)))
                << "bill " << bills[i].number;
            of_rows[rows[i].first] += rows[i].second;
        }
        // Comparing whole maps also catches a total listed under the wrong customer.
        ASSERT_EQ(of_rows, expected_cents);
        const auto sums = summed_totals(summed, f);
        ASSERT_EQ(sums.size(), customers.size() + (f == "txt" ? 1 : 0));
        std::int64_t all = 0;
        for (std::size_t i = 0; i < customers.size(); ++i) {
            EXPECT_EQ(sums[i].first, customers[i].number);
            // For a customer without bills, operator[] puts in a zero, which is just what the
            // summary must show.
            EXPECT_EQ(sums[i].second, of_rows[sums[i].first]) << "customer " << sums[i].first;
            all += sums[i].second;
        }
        if (f == "txt") {
            // The last line must be the sum of the rounded rows above it, not a rounding of its
            // own.
            EXPECT_EQ(sums.back(), std::make_pair(0, all));
        }
    }
}

TEST_F(Summary, AddsTheTotalsAsEachIsShown) {
    // 0.1 as a float is a little more than 0.1: a thousand of its products,
    // added unrounded, would show 100.000001.
    std::vector<bill> bills;
    // Each total shows as 0.100000, or 100000 millionths; a thousand of them make exactly
    // 100.000000.
    for (std::int32_t n = 1; n <= 1000; ++n) bills.push_back({n, 1, "Ann Lee", 0.1f, 1});
    write({{1, "Ann Lee", 0.1f}}, bills);
    double unrounded = 0;
    for (int i = 0; i < 1000; ++i) unrounded += static_cast<double>(0.1f);
    // Confirms that adding unrounded does give another text here; without that, the test could
    // pass whichever way the program adds.
    ASSERT_EQ(report_test::fixed6(unrounded), "100.000001");
    const support::run_result r = run({"-O", "csv"});
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    // The whole output is compared, so the CR LF ends and the unquoted name are fixed as well.
    EXPECT_EQ(r.output, "customer,name,bills,units,total\r\n1,Ann Lee,1000,1000,100.000000\r\n");
}

// Three totals whose sum in double shows ...440918 at its end, not
// ...440979: a sum of rows kept in double would not be the sum of the
// rows shown.
TEST_F(Summary, AddsTheTotalsExactlyWhereDoubleWouldNot) {
    // The totals add up to about 8 * 10^11, where neighbouring doubles are 2^-13, about 0.000122,
    // apart: too coarse for six decimals. In millionths the sum is about 8 * 10^17, which still
    // fits 64 bits.
    const std::vector<bill> bills = {{1, 1, "Ann Lee", 548.11f, 150013384},
                                     {2, 1, "Ann Lee", 315.45f, 194804717},
                                     {3, 2, "Bo Ng", 722.27f, 911648020}};
    write({{1, "Ann Lee", 1.0f}, {2, "Bo Ng", 1.0f}}, bills);
    double in_double = 0;
    for (const bill& b : bills) {
        in_double += std::strtod(
            report_test::fixed6(static_cast<double>(b.price) * b.units).c_str(), nullptr);
    }
    // Taken over both customers, so it is the line of the sums of all in txt that shows the
    // difference.
    const std::int64_t exact = expected_[0].total + expected_[1].total;
    ASSERT_NE(report_test::fixed6(in_double), text_of(exact));
    const support::run_result txt = run({});
    EXPECT_TRUE(txt.clean_exit()) << txt.errors;
    expect_txt(txt.output);
    const support::run_result csv = run({"-O", "csv"});
    expect_csv(csv.output);
}

// A total not finite, or beyond what 128 bits of millionths hold, is in
// no sum: the bill still counts with its units, and the summary says so.
TEST_F(Summary, TotalsNotFiniteOrTooLargeForAnExactSumAreInNoSumAndSaid) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written without write(), whose sums in millionths would not hold these.
    folder_.write("cust.txt", report_test::customers_file(
                                  {{1, "Ann Lee", 1.0f}, {2, "Bo Ng", 1.0f}, {3, "Cy Dee", 1.0f}}));
    // Bill 2 comes to 6 * 10^38, or 6 * 10^44 millionths, while signed 128 bits end near 1.7 *
    // 10^38. NaN times 0 units is still NaN, so bill 5 has no finite total either.
    folder_.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", 2.5f, 4},
                                                        {2, 1, "Ann Lee", 3.0e38f, 2},
                                                        {3, 2, "Bo Ng", inf, 1},
                                                        {4, 3, "Cy Dee", 1.5f, 2},
                                                        {5, 3, "Cy Dee", nan, 0}}));
    const std::string said =
        "tessarin-report: bill1.txt: 2 bills whose total is not finite are in no sum (see "
        "'tessarin-report check')\n"
        "tessarin-report: bill1.txt: 1 bill whose total is too large to add exactly is in no "
        "sum\n";
    const support::run_result csv = run({"-O", "csv"});
    // Exit status 1 tells that something was left out, yet the output below is complete.
    EXPECT_TRUE(csv.status.exited_with(1)) << csv.describe_end();
    EXPECT_EQ(csv.errors, said);
    // Ann Lee has both bills and 4 + 2 = 6 units, but only 2.5 * 4 = 10 in her total. Bo Ng's
    // single bill counts while his total stays zero.
    EXPECT_EQ(csv.output,
              "customer,name,bills,units,total\r\n1,Ann Lee,2,6,10.000000\r\n"
              "2,Bo Ng,1,1,0.000000\r\n3,Cy Dee,2,2,3.000000\r\n");
    const support::run_result json = run({"-O", "json", "--decimals", "2"});
    EXPECT_EQ(json.errors, said);
    const nlohmann::json rows = report_test::parse_json(json.output);
    ASSERT_EQ(rows.size(), 3U) << json.output;
    // A customer with nothing that can be added gets the number 0, not null: JSON has no way to
    // write infinity or NaN.
    EXPECT_EQ(rows[1].at("total").get<double>(), 0.0) << json.output;
    const support::run_result txt = run({"--decimals", "2"});
    // 2 + 1 + 2 bills, 6 + 1 + 2 units and 10.00 + 3.00. Compared with its spaces, so the column
    // widths are fixed here too.
    EXPECT_EQ(lines_of(txt.output).back(),
              "     all                              5           9             13.00");
}

// Two amounts of nearly 10^32 each fit 128 bits of millionths, their sum
// does not: the second is in no sum, and the row and the sums of all stay
// exact.
TEST_F(Summary, ABillWhoseTotalWouldTakeASumBeyond128BitsIsInNoSum) {
    const float price = 1.0e23f;
    folder_.write("cust.txt", report_test::customers_file({{1, "Ann Lee", price}}));
    // Each large bill is about 1.5 * 10^32, or 1.5 * 10^38 millionths, just under the limit of 1.7
    // * 10^38; two would need 3 * 10^38. The third, of no units, comes after the one left out and
    // must still be counted.
    folder_.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", price, 1500000000},
                                                        {2, 1, "Ann Lee", price, 1500000000},
                                                        {3, 1, "Ann Lee", 2.5f, 0}}));
    const std::string one = report_test::fixed6(static_cast<double>(price) * 1500000000);
    const support::run_result txt = run({});
    EXPECT_TRUE(txt.status.exited_with(1)) << txt.describe_end();
    EXPECT_EQ(txt.errors,
              "tessarin-report: bill1.txt: 1 bill whose total is too large to add exactly is in "
              "no sum\n");
    const std::vector<std::string> lines = lines_of(txt.output);
    ASSERT_EQ(lines.size(), 3U) << txt.output;
    // All three bills and 3,000,000,000 units are counted, beyond a signed 32-bit number, but the
    // total is that of the first bill alone.
    EXPECT_EQ(words_of(lines[1]),
              (std::vector<std::string>{"1", "Ann", "Lee", "3", "3000000000", one}));
    EXPECT_EQ(words_of(lines[2]), (std::vector<std::string>{"all", "3", "3000000000", one}));
}

// The bills with numbers in the range, whatever their order in the file;
// only the customers with any of them have a row.
TEST_F(Summary, OverARangeHasOnlyTheCustomersWithBillsInIt) {
    const std::vector<customer> customers = {
        {1, "Ann Lee", 1.0f}, {2, "Bo Ng", 1.0f}, {3, "Cy Dee", 1.0f}, {4, "Di Fox", 1.0f}};
    // 3 and 8 deleted; 7 written before 6, as two clerks' bills may cross;
    // 12 of no customer record.
    const std::vector<bill> bills = {
        {1, 1, "Ann Lee", 1.25f, 4},  {2, 3, "Cy Dee", 2.5f, 3},  {4, 2, "Bo Ng", 0.125f, 1},
        {5, 1, "Ann Lee", 7.3f, 100}, {7, 2, "Bo Ng", 1.005f, 1}, {6, 1, "Ann Lee", 1.5f, 2},
        {9, 3, "Cy Dee", 2.0f, 5},    {10, 4, "Di Fox", 0.1f, 3}, {12, 9, "Gone", 1.0f, 1}};
    std::vector<bill> in_range;
    for (const bill& b : bills) {
        // Both ends belong to the range. This keeps bills 4, 5, 7 and 6: two for Ann Lee and two
        // for Bo Ng. No bill is numbered 3 or 8, so the ends need not exist in the file.
        if (b.number >= 3 && b.number <= 8) in_range.push_back(b);
    }
    // Writes only the bills in range, to have expected_ worked out from them. The full file must
    // be put back after this call, as write() replaces bill1.txt.
    write(customers, in_range);
    std::erase_if(expected_, [](const expected_row& e) { return e.bills == 0; });
    ASSERT_EQ(expected_.size(), 2U);
    folder_.write("bill1.txt", report_test::bills_file(bills));

    const support::run_result csv = run({"--from", "3", "--to", "8", "-O", "csv"});
    EXPECT_TRUE(csv.clean_exit()) << csv.describe_end() << csv.errors;
    EXPECT_EQ(csv.errors, "");
    expect_csv(csv.output);
    // The ends are given in the other order here, and with an equals sign below; each form must
    // select the same bills.
    const support::run_result json = run({"--to", "8", "--from", "3", "-O", "json"});
    expect_json(json.output);
    const support::run_result txt = run({"--from=3", "--to=8"});
    expect_txt(txt.output);
    // Open at the top, the range holds the bill of no customer record.
    const support::run_result open = run({"--from", "9", "-O", "csv"});
    // Bills 9, 10 and 12 are in this range, and 12 is for customer 9, who has no record, hence
    // status 1.
    EXPECT_TRUE(open.status.exited_with(1)) << open.describe_end();
    EXPECT_EQ(open.output,
              "customer,name,bills,units,total\r\n3,Cy Dee,1,5,10.000000\r\n"
              "4,Di Fox,1,3,0.300000\r\n");
    // An empty selection is no failure: the header alone is written, the notice goes to the error
    // output and the exit stays normal.
    const support::run_result none = run({"--from", "13", "-O", "csv"});
    EXPECT_TRUE(none.clean_exit()) << none.describe_end();
    EXPECT_EQ(none.output, "customer,name,bills,units,total\r\n");
    EXPECT_EQ(none.errors, "tessarin-report: no bill matches\n");
}

TEST_F(Summary, CountsABillForTheFirstRecordOfItsCustomerWhateverTheOrder) {
    // The numbers 5, 2, 9, 2 are neither sorted nor unique, so a lookup that relied on order or
    // took the last match would give other rows.
    write({{5, "Eve", 1.0f}, {2, "Bo", 2.0f}, {9, "Ann", 3.0f}, {2, "Bo again", 4.0f}},
          {{1, 2, "Bo", 2.0f, 10},
           {2, 9, "Ann", 3.0f, 1},
           {3, 2, "Bo", 2.0f, 5},
           {4, 5, "Eve", 1.0f, 7}});
    // Bills 1 and 3 both go to the first record of customer 2; the second one, at index 3, keeps a
    // row of zeros.
    ASSERT_EQ(expected_[1].bills, 2);
    ASSERT_EQ(expected_[3].bills, 0);
    const support::run_result json = run({"-O", "json"});
    EXPECT_TRUE(json.clean_exit()) << json.errors;
    expect_json(json.output);
    const support::run_result txt = run({});
    EXPECT_TRUE(txt.clean_exit()) << txt.errors;
    expect_txt(txt.output);
}

TEST_F(Summary, SaysWhenBillsBelongToNoCustomerRecord) {
    // Customer 2 falls between the two records and 7 after them, so both kinds of gap are tried.
    // Cy Dee has no bill and still gets a row.
    write({{1, "Ann Lee", 5.5f}, {3, "Cy Dee", 1.0f}},
          {{1, 1, "Ann Lee", 5.5f, 120}, {2, 7, "Gone", 1.0f, 1}, {3, 2, "Gone too", 1.0f, 2}});
    const support::run_result r = run({"-O", "csv"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-report: bill1.txt: 2 bills of no customer record are in no row (see "
              "'tessarin-report check')\n");
    expect_csv(r.output);
}

// One bill is said as one: "1 bill ... is", not "1 bills ... are".
TEST_F(Summary, SaysOneBillLeftOutAsOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    folder_.write("cust.txt", report_test::customers_file({{1, "Ann Lee", 1.0f}}));
    // Bill 2 has no customer record and bill 3 a total of NaN, one of each kind, so both messages
    // appear in the singular and in this order.
    folder_.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", 2.5f, 4},
                                                        {2, 7, "Gone", 1.0f, 1},
                                                        {3, 1, "Ann Lee", nan, 2}}));
    const support::run_result r = run({"-O", "csv"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-report: bill1.txt: 1 bill of no customer record is in no row (see "
              "'tessarin-report check')\n"
              "tessarin-report: bill1.txt: 1 bill whose total is not finite is in no sum (see "
              "'tessarin-report check')\n");
}

TEST_F(Summary, OfCustomersWithoutBillsHasTheirRowsAndZeroSums) {
    // The bills file is written with no bytes at all, which must read as no bills and not as an
    // error.
    write({{1, "Ann Lee", 5.5f}, {2, "Bo Smith", 2.25f}}, {});
    const support::run_result txt = run({});
    EXPECT_TRUE(txt.clean_exit()) << txt.errors;
    expect_txt(txt.output);
    EXPECT_EQ(lines_of(txt.output).back(),
              "     all                              0           0          0.000000");
    const support::run_result json = run({"--output-format", "json"});
    expect_json(json.output);
    // With no customers either, JSON must still be a valid empty array and CSV must keep its
    // header.
    write({}, {});
    EXPECT_EQ(run({"-O", "json"}).output, "[]\n");
    EXPECT_EQ(run({"-O", "csv"}).output, "customer,name,bills,units,total\r\n");
}

}  // namespace
