// The two listings through each output format, with names that are hard to
// write: read back by real parsers, compared with the stored bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "report_runs.hpp"
#include "support/case_name.hpp"
#include "support/quote.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// One name and what each way out makes of it. csv gives the stored bytes; json replaces what is
// not valid UTF-8 by U+FFFD; txt shows control characters as a question mark and leaves a lone
// Latin-1 byte as it is.
struct hard_name {
    const char* what;
    std::string field;   // the name field's bytes
    std::string stored;  // the name as stored: up to the first zero
    std::string json;    // as a JSON string holds it
    std::string shown;   // as txt shows it
};

// The place in this list gives the numbers: entry i is customer i + 1 and bill 101 + i. The filter
// cases and the lines checked one by one below count on this order, so an entry put in the middle
// shifts them. The literal of the C1 control is split because the digit after \x9b would otherwise
// be read as part of the escape. The truncated character is two bytes and becomes one U+FFFD in
// json.
const std::vector<hard_name> hard_names = {
    {"comma", "Lee, Ann", "Lee, Ann", "Lee, Ann", "Lee, Ann"},
    {"quotes", "Bo \"the\" Smith", "Bo \"the\" Smith", "Bo \"the\" Smith", "Bo \"the\" Smith"},
    {"carriage return", "Cy\rDee", "Cy\rDee", "Cy\rDee", "Cy?Dee"},
    {"line feed", "Line\nTwo", "Line\nTwo", "Line\nTwo", "Line?Two"},
    {"blanks around", " Dee Jay ", " Dee Jay ", " Dee Jay ", " Dee Jay "},
    {"lone Latin-1 byte", "Jos\xe9", "Jos\xe9", "Jos\xef\xbf\xbd", "Jos\xe9"},
    {"UTF-8", "J\xc3\xbcrgen M\xc3\xbcller", "J\xc3\xbcrgen M\xc3\xbcller",
     "J\xc3\xbcrgen M\xc3\xbcller", "J\xc3\xbcrgen M\xc3\xbcller"},
    {"nineteen characters", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS",
     "ABCDEFGHIJKLMNOPQRS"},
    {"bytes after the zero", std::string("Eve\0junk, \"x\"", 13), "Eve", "Eve", "Eve"},
    {"escape sequence", "Esc\x1b[2J", "Esc\x1b[2J", "Esc\x1b[2J", "Esc?[2J"},
    {"C1 control",
     "A\xc2\x9b"
     "1m",
     "A\xc2\x9b"
     "1m",
     "A\xc2\x9b"
     "1m",
     "A?1m"},
    {"no zero byte", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST",
     "ABCDEFGHIJKLMNOPQRST"},
    {"truncated UTF-8 then a letter", "Ab\xe2\x82x", "Ab\xe2\x82x", "Ab\xef\xbf\xbdx",
     "Ab\xe2\x82x"},
    {"empty", "", "", "", ""},
    {"leading quote", "\"Quinn", "\"Quinn", "\"Quinn", "\"Quinn"},
};

// Steps of one from 0.25 are exact in a float, so prices read back can be compared with ==, and no
// two customers share a price.
constexpr float price_of(std::size_t i) {
    return 0.25f + static_cast<float>(i);
}
// Units grow by 7, from 1 for the first bill to 8 for the second, so a total taken from the wrong
// row differs.
constexpr std::int32_t units_of(std::size_t i) {
    return 7 * static_cast<std::int32_t>(i) + 1;
}

class Listing : public ::testing::Test {
  protected:
    // Writes both files anew for each test. A bill has the name field, price and number of its
    // customer, and both files get the field with any bytes that follow its zero.
    void SetUp() override {
        std::vector<customer> customers;
        std::vector<bill> bills;
        for (std::size_t i = 0; i < hard_names.size(); ++i) {
            const auto number = static_cast<std::int32_t>(i + 1);
            customers.push_back({number, hard_names[i].field, price_of(i)});
            bills.push_back({100 + number, number, hard_names[i].field, price_of(i), units_of(i)});
        }
        folder_.write("cust.txt", report_test::customers_file(customers));
        folder_.write("bill1.txt", report_test::bills_file(bills));
    }

    // For listings that must succeed without a word on standard error. A listing with no rows
    // writes a note there, so tests that expect one call run_report themselves.
    support::run_result run(const std::vector<std::string>& args) {
        support::run_result r = report_test::run_report(args, folder_.path());
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << ": " << r.errors;
        EXPECT_EQ(r.errors, "");
        return r;
    }

    support::scratch_folder folder_{"report"};
};

// The product is taken in double, not in float. For the second bill that is 1.25 times 8, shown as
// 10.000000.
std::string total_of(std::size_t i) {
    return report_test::fixed6(static_cast<double>(price_of(i)) * units_of(i));
}

// A csv parser undoes the quoting, so each name can be compared with its stored bytes, line ends
// and quotes included.
TEST_F(Listing, CustomersAsCsvGiveTheStoredBytes) {
    const support::run_result r = run({"customers", "-O", "csv"});
    const auto rows = report_test::csv_rows(r.output);
    // Stops the test when the count is wrong, because the loop below indexes the rows without
    // looking.
    ASSERT_EQ(rows.size(), hard_names.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"number", "name", "price"}));
    for (std::size_t i = 0; i < hard_names.size(); ++i) {
        SCOPED_TRACE(hard_names[i].what);
        EXPECT_EQ(rows[i + 1],
                  (std::vector<std::string>{std::to_string(i + 1), hard_names[i].stored,
                                            report_test::fixed6(price_of(i))}));
    }
}

// Uses the long spelling of the format option, where the other csv tests use -O.
TEST_F(Listing, BillsAsCsvGiveTheStoredBytesAndTheDisplayTotal) {
    const support::run_result r = run({"bills", "--output-format=csv"});
    const auto rows = report_test::csv_rows(r.output);
    ASSERT_EQ(rows.size(), hard_names.size() + 1);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"bill", "customer", "name", "price", "units", "total"}));
    for (std::size_t i = 0; i < hard_names.size(); ++i) {
        SCOPED_TRACE(hard_names[i].what);
        EXPECT_EQ(rows[i + 1],
                  (std::vector<std::string>{std::to_string(101 + i), std::to_string(i + 1),
                                            hard_names[i].stored, report_test::fixed6(price_of(i)),
                                            std::to_string(units_of(i)), total_of(i)}));
    }
}

// Looks at the raw bytes, since the parsed rows no longer tell which fields were quoted. The comma
// of name 1 and the quotes of name 2 call for quoting, with the inner quotes doubled, while the
// plain letters of name 8 must stand bare.
TEST_F(Listing, CsvLinesEndInCrLfAndOnlyNeededFieldsAreQuoted) {
    const support::run_result r = run({"customers", "-O", "csv"});
    EXPECT_TRUE(r.output.starts_with("number,name,price\r\n1,\"Lee, Ann\",0.250000\r\n"))
        << support::quoted(r.output);
    EXPECT_NE(r.output.find("\r\n2,\"Bo \"\"the\"\" Smith\",1.250000\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("\r\n8,ABCDEFGHIJKLMNOPQRS,7.250000\r\n"), std::string::npos);
    EXPECT_TRUE(r.output.ends_with("\r\n"));
}

// Parsing proves that the output is valid JSON as a whole, odd names included. The names are then
// compared with the form that has U+FFFD in place of the invalid bytes.
TEST_F(Listing, CustomersAsJsonAreValidUtf8WithNumbersAsNumbers) {
    const support::run_result r = run({"customers", "-O", "json"});
    const nlohmann::json rows = report_test::parse_json(r.output);
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), hard_names.size());
    for (std::size_t i = 0; i < hard_names.size(); ++i) {
        SCOPED_TRACE(hard_names[i].what);
        const nlohmann::json& row = rows[i];
        EXPECT_EQ(row.size(), 3U);
        EXPECT_EQ(row.at("number"), static_cast<int>(i + 1));
        EXPECT_EQ(row.at("name").get<std::string>(), hard_names[i].json);
        // A price written as a string, or as a whole number without its decimals, would fail here.
        EXPECT_TRUE(row.at("price").is_number_float());
        EXPECT_EQ(row.at("price").get<double>(), static_cast<double>(price_of(i)));
    }
    // The display's digits, as text.
    EXPECT_NE(r.output.find("{\"number\":1,\"name\":\"Lee, Ann\",\"price\":0.250000}"),
              std::string::npos)
        << r.output;
}

TEST_F(Listing, BillsAsJsonCarryEveryField) {
    const support::run_result r = run({"bills", "-O", "json"});
    const nlohmann::json rows = report_test::parse_json(r.output);
    ASSERT_EQ(rows.size(), hard_names.size());
    for (std::size_t i = 0; i < hard_names.size(); ++i) {
        SCOPED_TRACE(hard_names[i].what);
        const nlohmann::json& row = rows[i];
        EXPECT_EQ(row.at("bill"), static_cast<int>(101 + i));
        EXPECT_EQ(row.at("customer"), static_cast<int>(i + 1));
        EXPECT_EQ(row.at("name").get<std::string>(), hard_names[i].json);
        EXPECT_EQ(row.at("price").get<double>(), static_cast<double>(price_of(i)));
        EXPECT_EQ(row.at("units"), units_of(i));
        // The total is turned back into six decimals before comparing, the precision in which it
        // was written.
        EXPECT_EQ(report_test::fixed6(row.at("total").get<double>()), total_of(i));
    }
}

TEST_F(Listing, TxtShowsNamesAsTheScreenDoesInColumns) {
    const support::run_result r = run({"customers"});
    std::vector<std::string> lines;
    // Splits the output by hand so that a last line without its line end is noticed and not taken
    // as complete.
    for (std::size_t at = 0; at < r.output.size();) {
        const std::size_t end = r.output.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        lines.push_back(r.output.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), hard_names.size() + 1);
    EXPECT_EQ(lines[0], "  number  name                        price");
    EXPECT_EQ(lines[1], "       1  Lee, Ann                 0.250000");
    for (std::size_t i = 0; i < hard_names.size(); ++i) {
        SCOPED_TRACE(hard_names[i].what);
        const std::string& line = lines[i + 1];
        // Two blanks part the name from the number and at least one follows it, so the name is
        // found as a whole cell and not as part of a longer one.
        EXPECT_NE(line.find("  " + hard_names[i].shown + " "), std::string::npos)
            << support::quoted(line);
        EXPECT_TRUE(line.ends_with(report_test::fixed6(price_of(i))));
        // The cast matters: where char is signed, the byte 0xe9 of the Latin-1 name would be
        // negative and fail the test. A control byte that got through could move the cursor or
        // break the line on a screen.
        for (char c : line)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
                << support::quoted(line);
    }
    // A name of 20 characters, one more than its column, pushes the price
    // one place on.
    EXPECT_EQ(lines[12], "      12  ABCDEFGHIJKLMNOPQRST     11.250000");
    EXPECT_EQ(lines[12].size(), lines[1].size() + 1);
}

// The filter leaves one bill, so the whole output can be compared, heading and widths included.
TEST_F(Listing, TxtBillsHaveAHeaderAndTheTotal) {
    const support::run_result r = run({"bills", "--bill", "101"});
    EXPECT_EQ(r.output,
              "    bill  customer  name                        price     units           total\n"
              "     101         1  Lee, Ann                 0.250000         1        0.250000\n");
}

// The numbers stand in the order of the listing, and the test compares the order as well as the
// set.
struct filter_case {
    const char* what;
    std::vector<std::string> args;
    std::vector<int> numbers;  // customers, or bills, listed
};

// The case's own words, in test names and messages.
void PrintTo(const filter_case& c, std::ostream* os) {
    *os << c.what;
}

// The numbers follow from the order of hard_names. Where several filters are given a record must
// pass each of them: customer 4 with bill 105 lists nothing, as that bill is customer 5's. A part
// is looked for in the stored name only, so "junk" after the zero is not found. The Latin-1 name
// ignores case for its ASCII letters alone: "JOS" finds it, but byte 0xc9 does not match 0xe9.
const filter_case filter_cases[] = {
    {"name part in another case", {"customers", "--name", "ANN"}, {1}},
    {"name part in the middle", {"customers", "--name", "rgen m"}, {7}},
    {"name part of blanks", {"customers", "--name", " "}, {1, 2, 5, 7}},
    {"empty name part keeps all",
     {"customers", "--name", ""},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"bytes after the zero are no part of the name", {"customers", "--name", "junk"}, {}},
    {"non-ASCII letters in another case", {"customers", "--name", "J\xc3\x9cRGEN"}, {7}},
    {"a Latin-1 name by its ASCII letters", {"customers", "--name", "JOS"}, {6}},
    {"a Latin-1 name by its own bytes", {"customers", "--name", "jos\xe9"}, {6}},
    {"a Latin-1 letter in another case", {"customers", "--name", "jos\xc9"}, {}},
    {"a non-ASCII part as stored", {"customers", "--name", "\xc3\xbcller"}, {7}},
    {"no such name", {"customers", "--name", "zzz"}, {}},
    {"bills of a customer", {"bills", "--customer", "3"}, {103}},
    {"a bill by number", {"bills", "--bill", "105"}, {105}},
    {"both numbers that match", {"bills", "--customer", "5", "--bill", "105"}, {105}},
    {"both numbers of different bills", {"bills", "--customer", "4", "--bill", "105"}, {}},
    {"a customer without bills", {"bills", "--customer", "99"}, {}},
    {"bills by a name part in another case", {"bills", "--name", "DEE"}, {103, 105}},
    {"bills by a name part and a customer", {"bills", "--name", "dee", "--customer", "5"}, {105}},
    {"bills by a name part of another customer", {"bills", "--name", "dee", "--customer", "1"}, {}},
    {"bills by a name part and a bill number", {"bills", "--bill", "103", "--name", "Cy"}, {103}},
    {"bills by bytes after the zero", {"bills", "--name", "junk"}, {}},
    {"bills by an empty name part",
     {"bills", "--name", ""},
     {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}},
};

// Takes the files from Listing, which is already a test class, so only the parameter interface is
// added. TestWithParam would bring in ::testing::Test a second time.
class Filter : public Listing, public ::testing::WithParamInterface<filter_case> {};

// A listing with no row says so, with status 0.
TEST_P(Filter, ListsExactlyTheMatchingRecords) {
    const filter_case& c = GetParam();
    // The format is added here and not in each case, so the numbers can be read as numbers
    // whatever the command.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-O", "json"});
    const support::run_result r = report_test::run_report(args, folder_.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    const std::string note = c.args[0] == "customers" ? "tessarin-report: no customer matches\n"
                                                      : "tessarin-report: no bill matches\n";
    // Standard error must be empty when there are rows, and hold exactly the note when there are
    // none.
    EXPECT_EQ(r.errors, c.numbers.empty() ? note : "");
    const nlohmann::json rows = report_test::parse_json(r.output);
    std::vector<int> numbers;
    // The two commands call their first field by different keys.
    const char* key = c.args[0] == "customers" ? "number" : "bill";
    for (const nlohmann::json& row : rows) numbers.push_back(row.at(key).get<int>());
    EXPECT_EQ(numbers, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(Cases, Filter, ::testing::ValuesIn(filter_cases),
                         support::named_by_what{});

// Names in any case through the program: valid UTF-8 by whole characters
// under simple case folding, a Latin-1 name by its bytes.
struct any_case {
    const char* what;
    std::vector<std::string> args;
    std::vector<int> numbers;  // customers, or bills, listed
};

void PrintTo(const any_case& c, std::ostream* os) {
    *os << c.what;
}

// The UTF-8 names are compared by letter, so C3 8B finds both C3 8B and C3 AB. A part that is
// itself no valid UTF-8, such as ZO with byte EB, is matched by bytes, and finds customer 3 with
// only its ASCII letters in the other case. The same letter as UTF-8 does not find that customer:
// the two spellings are never taken for each other.
const any_case any_cases[] = {
    {"Zoe by its capitals", {"customers", "--name", "ZO\xc3\x8b"}, {1, 5}},
    {"ZOE by its small letters", {"customers", "--name", "zo\xc3\xab b"}, {5}},
    {"Lukasz with a stroke in either case", {"customers", "--name", "\xc5\x82ukasz"}, {2, 4}},
    {"bills of LUKASZ with a stroke", {"bills", "--name", "\xc5\x81UKASZ"}, {12, 14}},
    {"a Latin-1 name and UTF-8 ones by ASCII letters", {"customers", "--name", "zO"}, {1, 3, 5}},
    {"a Latin-1 name by its own bytes", {"customers", "--name", "ZO\xeb"}, {3}},
    {"a Latin-1 name is not found by its letter in UTF-8", {"bills", "--name", "\xc3\xab l"}, {}},
};

class AnyCase : public ::testing::TestWithParam<any_case> {};

TEST_P(AnyCase, FindsTheNamesThatHoldThePart) {
    const any_case& c = GetParam();
    support::scratch_folder folder("report");
    const std::vector<customer> customers = {{1, "Zo\xc3\xab Adams", 1.0f},
                                             {2, "\xc5\x81UKASZ Nowak", 1.0f},
                                             {3, "Zo\xeb Latin", 1.0f},
                                             {4, "\xc5\x82ukasz Ek", 1.0f},
                                             {5, "ZO\xc3\x8b BELL", 1.0f}};
    std::vector<bill> bills;
    // Bills are numbered 10 above their customer, so 12 and 14 in a case stand for customers 2 and
    // 4, and a customer's number cannot pass for a bill's.
    for (const customer& k : customers) bills.push_back({10 + k.number, k.number, k.name, 1.0f, 1});
    folder.write("cust.txt", report_test::customers_file(customers));
    folder.write("bill1.txt", report_test::bills_file(bills));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-O", "csv"});
    const support::run_result r = report_test::run_report(args, folder.path());
    // Standard error is not compared, as the case that finds nothing leaves a note there.
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    std::vector<int> numbers;
    const auto rows = report_test::csv_rows(r.output);
    // Row 0 is the heading. Both listings have their number in the first field, so one loop reads
    // customers and bills, and an empty listing gives no numbers.
    for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(std::stoi(rows[i][0]));
    EXPECT_EQ(numbers, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnyCase, ::testing::ValuesIn(any_cases), support::named_by_what{});

struct no_match_case {
    const char* what;
    std::vector<std::string> args;
    std::string output;  // the empty listing
    std::string note;
};

void PrintTo(const no_match_case& c, std::ostream* os) {
    *os << c.what;
}

// An empty result still has its frame: the heading in csv and txt, [] in json. The summary in
// columns also keeps its last line, with zeros in the decimals asked for, which the csv one does
// not have. The register has one bill, number 1, so from 3 lies beyond it and to 0 before it.
const no_match_case no_match_cases[] = {
    {"customers as csv",
     {"customers", "--name", "zzz", "-O", "csv"},
     "number,name,price\r\n",
     "tessarin-report: no customer matches\n"},
    {"bills in columns",
     {"bills", "--customer", "9"},
     "    bill  customer  name                        price     units           total\n",
     "tessarin-report: no bill matches\n"},
    {"bills as json",
     {"bills", "--from", "3", "-O", "json"},
     "[]\n",
     "tessarin-report: no bill matches\n"},
    {"a summary over a range",
     {"summary", "--from", "3", "-O", "csv"},
     "customer,name,bills,units,total\r\n",
     "tessarin-report: no bill matches\n"},
    {"a summary in columns over a range",
     {"summary", "--to", "0", "--decimals", "2"},
     "customer  name                    bills       units             total\n"
     "     all                              0           0              0.00\n",
     "tessarin-report: no bill matches\n"},
};

class NoMatch : public ::testing::TestWithParam<no_match_case> {};

// Runs each case twice, to standard output and then into a file. Finding nothing is no error, so
// both runs must end with a clean exit.
TEST_P(NoMatch, IsSaidOnStandardErrorWithStatusZero) {
    const no_match_case& c = GetParam();
    support::scratch_folder folder("report");
    folder.write("cust.txt", report_test::customers_file({{1, "Ann Lee", 1.5f}}));
    folder.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", 1.5f, 2}}));
    const support::run_result r = report_test::run_report(c.args, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.note);
    // Into a file, the same listing, and the note still where a person sees it.
    std::vector<std::string> to_file = c.args;
    // The file lies in the case's own folder and does not exist before this run.
    to_file.insert(to_file.end(), {"-o", folder.file("out")});
    const support::run_result written = report_test::run_report(to_file, folder.path());
    EXPECT_TRUE(written.clean_exit()) << written.describe_end();
    // With the listing in a file nothing may remain on standard output, and the file must hold the
    // same bytes the first run printed.
    EXPECT_EQ(written.output, "");
    EXPECT_EQ(written.errors, c.note);
    EXPECT_EQ(folder.read("out"), c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoMatch, ::testing::ValuesIn(no_match_cases),
                         support::named_by_what{});

// With no customer at all the summary speaks of customers, where the cases above, which have a
// customer but no bill in the range, speak of bills. This is a plain test in a suite of its own,
// although it shares its name with the class above.
TEST(NoMatch, OfASummaryOfNoCustomerSaysSo) {
    support::scratch_folder folder("report");
    folder.write("cust.txt", "");
    folder.write("bill1.txt", "");
    const support::run_result r = report_test::run_report({"summary", "-O", "json"}, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    EXPECT_EQ(r.output, "[]\n");
    EXPECT_EQ(r.errors, "tessarin-report: no customer matches\n");
}

// A new office's files before the first customer: empty record files.
TEST(EmptyRegister, ListsOnlyTheHeaderOrAnEmptyArray) {
    support::scratch_folder folder("report");
    folder.write("cust.txt", "");
    folder.write("bill1.txt", "");
    // Taken before the first run and compared after the last, so one comparison covers the three
    // listings.
    const support::folder_snapshot files = folder.snapshot();
    EXPECT_EQ(report_test::run_report({"customers"}, folder.path()).output,
              "  number  name                        price\n");
    EXPECT_EQ(report_test::run_report({"bills", "-O", "csv"}, folder.path()).output,
              "bill,customer,name,price,units,total\r\n");
    support::run_result r = report_test::run_report({"bills", "-O", "json"}, folder.path());
    EXPECT_TRUE(r.clean_exit());
    EXPECT_EQ(r.output, "[]\n");
    EXPECT_TRUE(report_test::parse_json(r.output).empty());
    EXPECT_EQ(folder.snapshot(), files) << "the listing made or changed a file";
}

TEST(NonFinite, PricesAndTotalsAreNullInJsonAndAsPrintfWritesThemElsewhere) {
    support::scratch_folder folder("report");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Without a cust.txt, as the bills are listed from their own file. The last bill is finite,
    // but its total of about 6e47 is beyond the largest float, near 3.4e38, so it comes out right
    // only if it is worked out in double.
    folder.write("bill1.txt", report_test::bills_file({{1, 1, "Nan", nan, 2},
                                                       {2, 1, "Inf", inf, 2},
                                                       {3, 1, "Minus", -inf, 3},
                                                       {4, 1, "Big", 3.0e38f, 2000000000}}));
    const nlohmann::json rows = report_test::parse_json(
        report_test::run_report({"bills", "-O", "json"}, folder.path()).output);
    ASSERT_EQ(rows.size(), 4U);
    // Only the first three rows must be null; the fourth is large but still a number.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows[i].at("price").is_null());
        EXPECT_TRUE(rows[i].at("total").is_null());
    }
    // The last factor corrects 3.0e38 to the nearest float, which is what the file holds and the
    // program multiplies.
    EXPECT_EQ(rows[3].at("total").get<double>(),
              3.0e38 * 2000000000.0 * (static_cast<double>(3.0e38f) / 3.0e38));
    const auto csv = report_test::csv_rows(
        report_test::run_report({"bills", "-O", "csv"}, folder.path()).output);
    ASSERT_EQ(csv.size(), 5U);
    // Row 0 is the heading, field 3 the price and field 5 the total. The text for a value that is
    // not a number comes from the same helper that writes the other expected amounts, not from a
    // word fixed here.
    EXPECT_EQ(csv[1][3], report_test::fixed6(static_cast<double>(nan)));
    EXPECT_EQ(csv[2][5], "inf");
    EXPECT_EQ(csv[3][5], "-inf");
    EXPECT_EQ(csv[4][5], report_test::fixed6(static_cast<double>(3.0e38f) * 2000000000));
}

TEST(PartialTail, IsNoRecordOfAListing) {
    support::scratch_folder folder("report");
    // Four bytes after the one whole record, too few to be a second. The listing must leave them
    // out and still end cleanly, with no row made from them.
    folder.write("cust.txt", report_test::customer_record(1, "Ann", 1.5f) + "torn");
    const support::run_result r =
        report_test::run_report({"customers", "-O", "csv"}, folder.path());
    EXPECT_TRUE(r.clean_exit());
    EXPECT_EQ(r.output, "number,name,price\r\n1,Ann,1.500000\r\n");
}

}  // namespace
