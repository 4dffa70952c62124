// tessarin-import as a clerk meets it, through pipes: a month's readings
// from a spreadsheet's sheet become bills with their customers' names and
// prices; the dry run lists the same and changes nothing; each refusal says
// its line and leaves every file byte for byte as it was; a folder with no
// register is refused without --new; and a register's CSV exports made into
// a new folder give back the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/output_text.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::bill_rec;
using support::customer_rec;
using support::scratch_folder;

// Numbers run from 1 without a gap and the highest, 3, is what make_register puts in cus.txt. The
// prices are exact in binary, so the totals the tests expect come out without rounding: 120 units
// at 2.5 are 300.
const std::vector<customer_rec> three_customers = {
    {"Ann Lee", 1, 2.5f}, {"Jon Smth", 2, 7.25f}, {"Cy Dee", 3, 0.5f}};
// Fields are bill number, customer number, name, price and units. Each bill carries its customer's
// name and price from the list above. Their order matters to the tests of a repeated import: bill
// 2 (customer 1, 100 units) is the last record, bill 1 is not.
const std::vector<bill_rec> two_bills = {{1, 2, "Jon Smth", 7.25f, 120},
                                         {2, 1, "Ann Lee", 2.5f, 100}};

// Both counters agree with the highest number in their record file, so the next customer is 4 and
// the next bill is 3. Many expected texts below spell these numbers out; a record added here
// changes them.
void make_register(const scratch_folder& f) {
    f.write("cust.txt", support::encode_all(three_customers));
    f.write("bill1.txt", support::encode_all(two_bills));
    f.write("cus.txt", "3");
    f.write("bi.txt", "2");
}

// Relative names in args, such as a sheet's, are found in folder, as the program is started there.
// The input is given to the program whole on its standard input, which matters to the runs that
// name the file "-".
support::run_result run_program(const char* program, const std::vector<std::string>& args,
                                const std::string& folder, const std::string& input = "") {
    support::launch_options options;
    options.argv = {program};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.folder = folder;
    options.whole_input = input;
    return support::run(options, "", support::hang_limit);
}

support::run_result import(const std::vector<std::string>& args, const std::string& folder,
                           const std::string& input = "") {
    return run_program(TESSARIN_IMPORT, args, folder, input);
}

// A listing's header (the opening of a JSON array), its last n rows, and
// the closing of the array.
std::string last_rows_of(const std::string& listing, const std::string& format, std::size_t n) {
    std::vector<std::string> lines;
    // Each piece keeps its line end, so the pieces joined again give the same bytes. The listing
    // has to end in a line end: that is what brings from to listing.size() and ends the loop.
    for (std::size_t from = 0; from < listing.size();) {
        const std::size_t end = listing.find('\n', from);
        lines.push_back(listing.substr(from, end - from + 1));
        from = end + 1;
    }
    // JSON's closing line is counted apart from the rows. A JSON listing of four bills is six
    // lines, so with n = 2 the copy starts at 6 - 1 - 2 = 3 and takes the last two rows and the
    // closing. The format must be in lower case here, and the listing must hold at least n rows,
    // as the subtraction is unsigned.
    const std::size_t footer = format == "json" ? 1 : 0;
    std::string text = lines.front();
    for (std::size_t i = lines.size() - footer - n; i < lines.size(); ++i) text += lines[i];
    return text;
}

// The lines of tessarin-report's listing for the last n records: its header
// and those rows.
std::string last_rows_listed(const std::string& what, const std::string& folder, std::size_t n) {
    const support::run_result listed = run_program(TESSARIN_REPORT, {what}, folder);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so works in void
    // functions alone. After a failure the listing is still cut up below.
    EXPECT_TRUE(listed.clean_exit()) << listed.errors;
    return last_rows_of(listed.output, "txt", n);
}

// GoogleTest builds a new fixture for each test, so every test starts from the same register in a
// folder of its own. The member data_ is initialised before the constructor's body runs, though it
// is declared below it, so make_register finds the folder there.
class ImportReadings : public ::testing::Test {
  protected:
    ImportReadings() { make_register(data_); }
    scratch_folder data_{"import"};
};

// As a spreadsheet saves it: a byte order mark, CR LF, a blank line at the end.
const std::string readings =
    "\xEF\xBB\xBF"
    "Customer,Units\r\n3,50\r\n1,120\r\n\r\n";

TEST_F(ImportReadings, BecomeBillsWithTheirCustomersNamesAndPrices) {
    data_.write("readings.csv", readings);
    const support::run_result r = import({"bills", "readings.csv"}, data_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    EXPECT_EQ(r.errors, "");
    // Bills are numbered in the order of the sheet's rows, not by customer: the row of customer 3
    // comes first and takes bill 3. Name and price come from the register, as the sheet gives
    // customer and units alone. The blank last line makes no bill.
    std::vector<bill_rec> expected = two_bills;
    expected.push_back({3, 3, "Cy Dee", 0.5f, 50});
    expected.push_back({4, 1, "Ann Lee", 2.5f, 120});
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt")), expected);
    // The bill counter moves from 2 to 4, the last number given out, while the customer counter
    // stays, as no customer was made.
    EXPECT_EQ(data_.contents("bi.txt"), "4");
    EXPECT_EQ(data_.contents("cus.txt"), "3");
    // The rows printed are compared with what the report reads back from the files afterwards, so
    // both programs must format a bill alike. The sum is 50 x 0.5 + 120 x 2.5 = 25 + 300 = 325.
    EXPECT_EQ(r.output, last_rows_listed("bills", data_.path(), 2) +
                            "made 2 bills, numbers 3 to 4: 170 units, 325.000000\n");
}

TEST_F(ImportReadings, FromStandardInputAsWell) {
    const support::run_result r = import({"bills", "-"}, data_.path(), readings);
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    // The two bills of the register and the two of the sheet. Their content is checked in the test
    // above; here it matters that "-" reaches the same import.
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt")).size(), 4u);
}

// One bill and one unit are each said as one, as the menu's texts would.
TEST_F(ImportReadings, OfOneUnitSaysOneBillAndOneUnit) {
    // The column names are in lower case here and capitalised in the readings above; both are
    // accepted.
    const support::run_result r = import({"bills", "-"}, data_.path(), "customer,units\n1,1\n");
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    // The line end in front pins the summary to a line of its own, after the rows.
    EXPECT_TRUE(r.output.ends_with("\nmade 1 bill, number 3: 1 unit, 2.500000\n")) << r.output;
}

TEST_F(ImportReadings, DryRunListsTheSameAndChangesNothing) {
    data_.write("readings.csv", readings);
    // Taken after the sheet is written, so the sheet is part of both pictures and any other
    // difference is the program's doing.
    const support::folder_snapshot before = data_.snapshot();
    const support::run_result dry = import({"-n", "bills", "readings.csv"}, data_.path());
    ASSERT_TRUE(dry.clean_exit()) << dry.describe_end() << dry.errors;
    EXPECT_EQ(data_.snapshot(), before);
    // The dry run has to come first. Once the bills are made, the same sheet is refused as already
    // standing, and its numbers would no longer be 3 and 4.
    const support::run_result made = import({"bills", "readings.csv"}, data_.path());
    ASSERT_TRUE(made.clean_exit()) << made.errors;
    std::string would = made.output;
    // The summary is the last line, so the last "made " is the one in it, and 5 is that text's
    // length with its space. "made 2 bills, numbers 3 to 4" becomes "would make 2 bills, numbers 3
    // to 4"; all the rest must match byte for byte.
    would.replace(would.rfind("made "), 5, "would make ");
    EXPECT_EQ(dry.output, would);
}

// A restore may hold many bills of one customer: each that gives no name
// or price takes its customer's, one given keeps its own.
TEST_F(ImportReadings, ARestoresBillsOfOneCustomerEachTakeItsNameAndPrice) {
    // The bill column makes this a restore: customer 2 may then stand on three rows, which a plain
    // sheet of readings is refused for. The numbers are out of order but all above 2, the last one
    // issued. The price column is there with most of its fields empty.
    data_.write("restore.csv",
                "bill,customer,units,price\n7,2,10,\n5,1,20,\n8,2,30,9\n9,3,40,\n6,2,50,\n");
    const support::run_result r = import({"bills", "restore.csv"}, data_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    std::vector<bill_rec> expected = two_bills;
    expected.push_back({7, 2, "Jon Smth", 7.25f, 10});
    expected.push_back({5, 1, "Ann Lee", 2.5f, 20});
    // The one row with a price of its own: 9 is kept against the register's 7.25, while the name
    // still comes from the register.
    expected.push_back({8, 2, "Jon Smth", 9.0f, 30});
    expected.push_back({9, 3, "Cy Dee", 0.5f, 40});
    expected.push_back({6, 2, "Jon Smth", 7.25f, 50});
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt")), expected);
    // The highest number restored, not the one on the last row, which is 6. A counter left at 6
    // would give out 7 a second time.
    EXPECT_EQ(data_.contents("bi.txt"), "9");
}

TEST_F(ImportReadings, NewCustomersTakeTheNextNumbersInRowOrder) {
    // Columns are found by their names, so price may stand before name. The quoted field shows
    // that a comma inside quotes belongs to the name.
    data_.write("new.csv", "price,name\n1.25,Dee Ng\n0.75,\"Eve, Jr.\"\n");
    const support::run_result r = import({"customers", "new.csv"}, data_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    std::vector<customer_rec> expected = three_customers;
    expected.push_back({"Dee Ng", 4, 1.25f});
    expected.push_back({"Eve, Jr.", 5, 0.75f});
    EXPECT_EQ(support::customers_in(data_.contents("cust.txt")), expected);
    EXPECT_EQ(data_.contents("cus.txt"), "5");
    // Customers have no units or amounts to add up, so their summary ends after the numbers.
    EXPECT_TRUE(r.output.ends_with("\nmade 2 customers, numbers 4 to 5\n")) << r.output;
}

// One sheet that must be refused against the register of make_register. The member kind is the
// command word, customers or bills, that the sheet is given to.
struct refusal_case {
    std::string what;
    std::string kind;
    std::string sheet;
    std::string said;  // standard error, "FILE" for the sheet's name
};

const std::vector<refusal_case> refusals = {
    {"a customer that is not registered", "bills", "customer,units\n1,5\n9,5\n",
     "FILE:3: customer 9 is not registered\nFILE: 1 problem; nothing made\n"},
    {"a name that is not the customer's", "bills",
     "customer,name,units\n1,Ann Lee,5\n2,Ann Lee,6\n",
     "FILE:3: the name \"Ann Lee\" is not customer 2's, \"Jon Smth\"\n"
     "FILE: 1 problem; nothing made\n"},
    {"a customer twice", "bills", "customer,units\n1,5\n2,5\n1,6\n",
     "FILE:4: customer 1 again (also on line 2)\nFILE: 1 problem; nothing made\n"},
    // Customer numbers far apart for the rows they are on are looked up otherwise.
    {"a customer twice among numbers far apart", "bills", "customer,units\n3,5\n40,5\n3,6\n",
     "FILE:3: customer 40 is not registered\nFILE:4: customer 3 again (also on line 2)\n"
     "FILE: 2 problems; nothing made\n"},
    {"negative units", "bills", "customer,units\n1,-5\n",
     "FILE:2: units -5 is below 0\nFILE: 1 problem; nothing made\n"},
    {"a price with a decimal comma", "customers", "name,price\nDee,\"5,75\"\n",
     "FILE:2: price \"5,75\" is not a number (write 5.75)\nFILE: 1 problem; nothing made\n"},
    {"a negative price", "customers", "name,price\nDee,-1\n",
     "FILE:2: price -1 is below 0\nFILE: 1 problem; nothing made\n"},
    {"a name too long, never cut", "customers", "name,price\nDorothea Ngozi-Adeyemi,1\n",
     "FILE:2: the name \"Dorothea Ngozi-Adeyemi\" is 22 bytes long; a name holds at most 19\n"
     "FILE: 1 problem; nothing made\n"},
    {"a name with a control byte", "customers", "name,price\n\"Dee\x1b[2J\",1\n",
     "FILE:2: the name \"Dee\\x1b[2J\" holds a control byte\nFILE: 1 problem; nothing made\n"},
    {"an empty name", "customers", "name,price\n,1\n",
     "FILE:2: an empty name\nFILE: 1 problem; nothing made\n"},
    {"a column of another name", "customers", "name,price,town\nDee,1,Ely\n",
     "FILE:1: the column \"town\" is none of customers' (number, name, price)\n"
     "FILE: 1 problem; nothing made\n"},
    {"a missing column", "bills", "customer\n1\n",
     "FILE:1: no column units\nFILE: 1 problem; nothing made\n"},
    {"a row with too many fields", "bills", "customer,units\n1,5,6\n",
     "FILE:2: 3 fields where the header has 2\nFILE: 1 problem; nothing made\n"},
    {"an open quote", "customers", "name,price\nDee,1\n\"Eve,2\n",
     "FILE:3: an open quote: the field is never closed\nFILE: 1 problem; nothing made\n"},
    {"a restore's number not above those issued", "customers",
     "number,name,price\n4,Dee,1\n3,Eve,2\n",
     "FILE:3: customer 3 is not above the last customer number issued, 3\n"
     "FILE: 1 problem; nothing made\n"},
    {"a restore's number twice", "bills", "bill,customer,units\n7,1,5\n7,2,5\n",
     "FILE:3: bill 7 again (also on line 2)\nFILE: 1 problem; nothing made\n"},
    {"a restore's number missing", "bills", "bill,customer,units\n,1,5\n",
     "FILE:2: no bill number: a row of a sheet with numbers keeps its own\n"
     "FILE: 1 problem; nothing made\n"},
    {"problems of every row at once", "bills", "customer,units\n9,5\nx,5\n1,-1\n",
     "FILE:2: customer 9 is not registered\nFILE:3: customer \"x\" is not a number\n"
     "FILE:4: units -1 is below 0\nFILE: 3 problems; nothing made\n"},
    {"a header only", "customers", "name,price\r\n",
     "FILE: no rows below the header; nothing made\n"},
};

class ImportRefused : public ::testing::TestWithParam<refusal_case> {};

// Turns a case's text into the exact standard error: every line gets the program's name in front,
// and FILE is replaced where a line begins with it. With sheet.csv, "FILE:1: no column units"
// becomes "tessarin-import: sheet.csv:1: no column units". The text must end in a line end, or the
// loop would not finish.
std::string said_of(const std::string& text, const std::string& file) {
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end - from + 1);
        if (line.starts_with("FILE")) line.replace(0, 4, file);
        out += "tessarin-import: " + line;
        from = end + 1;
    }
    return out;
}

TEST_P(ImportRefused, SaysItsLineAndLeavesEveryFileAsItWas) {
    const refusal_case& c = GetParam();
    scratch_folder data("import-refused");
    make_register(data);
    data.write("sheet.csv", c.sheet);
    // The sheet is already in the folder, so the comparison also shows that the program leaves its
    // input alone.
    const support::folder_snapshot before = data.snapshot();
    const support::run_result r = import({c.kind, "sheet.csv"}, data.path());
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    // The whole of standard error is compared, so an extra complaint fails the case as surely as a
    // missing one.
    EXPECT_EQ(r.errors, said_of(c.said, "sheet.csv"));
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(data.snapshot(), before);
    // The same from standard input, named so.
    const support::run_result piped = import({c.kind, "-"}, data.path(), c.sheet);
    EXPECT_TRUE(piped.status.exited_with(1)) << piped.describe_end();
    EXPECT_EQ(piped.errors, said_of(c.said, "standard input"));
    EXPECT_EQ(data.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Sheets, ImportRefused, ::testing::ValuesIn(refusals),
                         support::named_by_what{});

TEST(ImportWithoutRegister, IsRefusedUnlessNewIsGiven) {
    scratch_folder data("import-empty");
    // The sheet lies beside this folder, not in it. Both runs below name it as plain new.csv
    // together with -C office, so FILE is looked up from where the program was started, not from
    // the folder -C gives.
    const std::string folder = data.make_folder("office");
    data.write("new.csv", "name,price\nDee,1\n");
    const support::run_result refused =
        import({"-C", "office", "customers", "new.csv"}, data.path());
    EXPECT_TRUE(refused.status.exited_with(1)) << refused.describe_end();
    EXPECT_EQ(refused.errors,
              "tessarin-import: office: no register here (no cust.txt, bill1.txt, cus.txt or "
              "bi.txt); --new starts one; nothing made\n");
    // A refusal must not leave even an empty counter or record file, which could pass for a
    // register at the next run.
    EXPECT_TRUE(support::snapshot_of(folder).empty());
    const support::run_result made =
        import({"-C", "office", "--new", "customers", "new.csv"}, data.path());
    ASSERT_TRUE(made.clean_exit()) << made.errors;
    // A register started with --new gives its first customer number 1.
    EXPECT_EQ(support::customers_in(data.contents("office/cust.txt")),
              (std::vector<customer_rec>{{"Dee", 1, 1.0f}}));
    EXPECT_EQ(data.contents("office/cus.txt"), "1");
}

// Two clerks' bills cross in bill1.txt (6 before 3); a customer with an
// empty name and a negative price, a bill with negative units, a name
// with a control byte and accents.
const std::vector<customer_rec> old_customers = {{"Ann Lee", 1, 2.5f},
                                                 {"", 2, -1.25f},
                                                 {"Cy\x1b", 4, 7.3f},
                                                 {"Zo\xc3\xa9 Caf\xc3\xa9", 5, 0.125f}};
// Bill 3 carries the name "Ann Leigh" and price 2.0, while customer 1 is now "Ann Lee" at 2.5. A
// restore has to keep what each bill says, not take the customer's present data as for an empty
// price in a sheet of readings.
const std::vector<bill_rec> old_bills = {{1, 1, "Ann Lee", 2.5f, 120},
                                         {2, 2, "", -1.25f, -7},
                                         {6, 4, "Cy\x1b", 7.3f, 5},
                                         {3, 1, "Ann Leigh", 2.0f, 10}};

// The report's CSV is returned unchanged, since the restore below feeds it straight to the import.
// EXPECT is used because the function returns a value.
std::string exported(const std::string& what, const std::string& folder) {
    const support::run_result r = run_program(TESSARIN_REPORT, {what, "-O", "csv"}, folder);
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    return r.output;
}

TEST(ImportRestore, TheExportsIntoANewFolderGiveTheSameRecords) {
    scratch_folder data("import-restore");
    const std::string old_folder = data.make_folder("old");
    const std::string new_folder = data.make_folder("new");
    data.write("old/cust.txt", support::encode_all(old_customers));
    data.write("old/bill1.txt", support::encode_all(old_bills));
    data.write("old/cus.txt", "5");
    data.write("old/bi.txt", "6");
    data.write("customers.csv", exported("customers", old_folder));
    data.write("bills.csv", exported("bills", old_folder));
    // Customers go first and start the register, so the bills that follow need no --new and find
    // their customers registered. The number columns in the exports make both imports restores,
    // which is why negative values, an empty name and a control byte are taken here though a sheet
    // without numbers is refused for them.
    const support::run_result customers =
        import({"-C", "new", "--new", "customers", "customers.csv"}, data.path());
    ASSERT_TRUE(customers.clean_exit()) << customers.errors;
    const support::run_result bills = import({"-C", "new", "bills", "bills.csv"}, data.path());
    ASSERT_TRUE(bills.clean_exit()) << bills.errors;
    EXPECT_EQ(support::customers_in(data.contents("new/cust.txt")), old_customers);
    // The comparison covers the order as well: bill 6 stays before bill 3, as the rows are stored
    // in the order of the sheet.
    EXPECT_EQ(support::bills_in(data.contents("new/bill1.txt")), old_bills);
    EXPECT_EQ(data.contents("new/cus.txt"), "5");
    // The last bill in the file is number 3, yet the counter must hold 6, the highest.
    EXPECT_EQ(data.contents("new/bi.txt"), "6");
    // Units are 120 - 7 + 5 + 10 = 128. The amounts are 300 + 8.75 + 36.5 + 20 = 365.25; the final
    // 1 comes from 7.3, which as a float is slightly more than 7.3, so that five units give about
    // 36.500001. The numbers named are the lowest and the highest, not a count: 1 to 6 for four
    // bills.
    EXPECT_TRUE(bills.output.ends_with("made 4 bills, numbers 1 to 6: 128 units, 365.250001\n"))
        << bills.output;
    // Imported again, the numbers are no longer above those issued.
    const support::run_result twice = import({"-C", "new", "bills", "bills.csv"}, data.path());
    EXPECT_TRUE(twice.status.exited_with(1)) << twice.describe_end();
    EXPECT_EQ(support::bills_in(data.contents("new/bill1.txt")), old_bills);
}

TEST(ImportRestore, APricePastSixDecimalsComesBackAsItsSixDecimalForm) {
    scratch_folder data("import-decimals");
    const std::string old_folder = data.make_folder("old");
    data.make_folder("new");
    // The type is named because a bare braced list does not let the template work it out. The
    // price has seven decimals, one more than the export writes, so 0.1234567 leaves as 0.123457.
    data.write("old/cust.txt", support::encode_all<customer_rec>({{"Ann", 1, 0.1234567f}}));
    data.write("customers.csv", exported("customers", old_folder));
    const support::run_result r =
        import({"-C", "new", "--new", "customers", "customers.csv"}, data.path());
    ASSERT_TRUE(r.clean_exit()) << r.errors;
    // The expected price is the float nearest to the six-decimal text, not the old float: this is
    // the one loss a restore through CSV may have.
    EXPECT_EQ(support::customers_in(data.contents("new/cust.txt")),
              (std::vector<customer_rec>{{"Ann", 1, 0.123457f}}));
}

TEST_F(ImportReadings, LeaveARegisterThatCheckFindsSound) {
    data_.write("readings.csv", readings);
    // Both kinds of import are run before the check, so both record files and both counters have
    // been written by the program.
    ASSERT_TRUE(import({"bills", "readings.csv"}, data_.path()).clean_exit());
    data_.write("new.csv", "name,price\nDee Ng,1.25\n");
    ASSERT_TRUE(import({"customers", "new.csv"}, data_.path()).clean_exit());
    // The sheets are taken away so that the check meets a folder with the register's own files
    // alone.
    data_.remove("readings.csv");
    data_.remove("new.csv");
    const support::run_result check = run_program(TESSARIN_REPORT, {"check"}, data_.path());
    EXPECT_TRUE(check.clean_exit()) << check.output << check.errors;
}

// A command line that is wrong in itself, whatever the files hold.
struct usage_case {
    std::string what;
    std::vector<std::string> args;
    std::string said;  // the complaint, before "try"
};

// None of the sheets named here is ever written to the folder, so the complaint about the command
// line must come before the program tries to open one. In the cases without a value the option
// stands last, with nothing after it to take.
const std::vector<usage_case> usage_cases = {
    {"no command", {}, "no command given: customers or bills"},
    {"an unknown command", {"readings", "a.csv"}, "unknown command readings (customers or bills)"},
    {"no file", {"bills"}, "bills needs a FILE (- for standard input)"},
    {"a word too many", {"bills", "a.csv", "b.csv"}, "not expected here: b.csv"},
    {"an unknown option", {"--bogus", "bills", "a.csv"}, "unknown option --bogus"},
    {"-C without a value", {"bills", "a.csv", "-C"}, "-C needs a value"},
    {"an unknown output format",
     {"-O", "xml", "bills", "a.csv"},
     "-O: xml is not txt, csv or json"},
    {"-O without a value", {"bills", "a.csv", "-O"}, "-O needs a value"},
};

class ImportUsage : public ::testing::TestWithParam<usage_case> {};

TEST_P(ImportUsage, IsAWrongCommandLineWithStatusTwo) {
    const usage_case& c = GetParam();
    scratch_folder data("import-usage");
    make_register(data);
    const support::folder_snapshot before = data.snapshot();
    const support::run_result r = import(c.args, data.path());
    // Status 2 is for a wrong command line; a sheet or folder that is refused gives 1, as the
    // tests above expect.
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    // Two lines and no more: the complaint, then the pointer to the help, each with the program's
    // name in front.
    EXPECT_EQ(r.errors,
              "tessarin-import: " + c.said + "\ntessarin-import: try 'tessarin-import --help'\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(data.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ImportUsage, ::testing::ValuesIn(usage_cases),
                         support::named_by_what{});

// A sheet whose rows equal the newest records of the register, as when a clerk runs the same
// import twice.
struct twice_case {
    std::string what;
    std::string kind;
    std::string sheet;
    bool made_first;  // imported once before the look; else against the register as made
    std::string said;
};

// The numbers in the texts follow from make_register: the first import of two readings makes bills
// 3 to 4, and two new customers become 4 to 5. The cases not imported first match bills already
// there: "1,100" is bill 2, and the last sheet is bills 1 and 2 in their order.
const std::vector<twice_case> twice_cases = {
    {"a month's readings", "bills", "customer,units\n3,50\n1,120\n", true,
     "these 2 readings already stand as bills 3 to 4; nothing made (--again makes them once "
     "more)"},
    {"new customers", "customers", "name,price\nDee Ng,1.25\nEve,0.75\n", true,
     "these 2 customers already stand as customers 4 to 5; nothing made (--again makes them "
     "once more)"},
    {"one reading", "bills", "customer,units\n3,50\n", true,
     "this reading already stands as bill 3; nothing made (--again makes it once more)"},
    {"one reading, the last bill of the register", "bills", "customer,units\n1,100\n", false,
     "this reading already stands as bill 2; nothing made (--again makes it once more)"},
    {"a sheet the register's bills are, given the names", "bills",
     "customer,name,units\n2,Jon Smth,120\n1,Ann Lee,100\n", false,
     "these 2 readings already stand as bills 1 to 2; nothing made (--again makes them once "
     "more)"},
};

class ImportTwice : public ::testing::TestWithParam<twice_case> {};

TEST_P(ImportTwice, IsRefusedLeavingEveryFileAsItWasAndMadeWithAgain) {
    const twice_case& c = GetParam();
    scratch_folder data("import-twice");
    make_register(data);
    data.write("sheet.csv", c.sheet);
    if (c.made_first) {
        const support::run_result first = import({c.kind, "sheet.csv"}, data.path());
        ASSERT_TRUE(first.clean_exit()) << first.describe_end() << first.errors;
    }
    const std::string file = c.kind == "bills" ? "bill1.txt" : "cust.txt";
    // The baseline for the end of the test: the file's bytes after the first import, if there was
    // one, and before any repeated one.
    const std::string made = data.contents(file);
    const support::folder_snapshot before = data.snapshot();
    // A plain run, a dry run and a JSON run from standard input must all be refused alike. The
    // first list names its type because the loop takes the element type from it; the braced lists
    // after it cannot give one. The sheet is passed as input to each run, though only the one with
    // "-" names it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{c.kind, "sheet.csv"},
                                                 {"-n", c.kind, "sheet.csv"},
                                                 {"-O", "json", c.kind, "-"}}) {
        const support::run_result r = import(args, data.path(), c.sheet);
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
        EXPECT_EQ(r.errors, "tessarin-import: " + c.said + "\n");
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(data.snapshot(), before);
    }
    const support::run_result again = import({"--again", c.kind, "sheet.csv"}, data.path());
    ASSERT_TRUE(again.clean_exit()) << again.describe_end() << again.errors;
    const std::size_t record = c.kind == "bills" ? support::bill_size : support::customer_size;
    // One line end belongs to the header: "customer,units\n3,50\n1,120\n" has three, so two rows.
    // This holds while the sheets in twice_cases end in a line end and have no blank lines.
    const auto rows =
        static_cast<std::size_t>(std::count(c.sheet.begin(), c.sheet.end(), '\n') - 1);
    // Records have a fixed size, so the growth shows how many were added. Together with the next
    // check it proves that --again appends and leaves the older records untouched.
    EXPECT_EQ(data.contents(file).size(), made.size() + rows * record);
    EXPECT_TRUE(data.contents(file).starts_with(made));
}

INSTANTIATE_TEST_SUITE_P(Sheets, ImportTwice, ::testing::ValuesIn(twice_cases),
                         support::named_by_what{});

// The counterpart to the refused "1,100" above: an equal bill blocks a sheet when it is among the
// newest, not when others were made after it. Without that limit a customer using the same units
// every month could not be billed without --again.
TEST_F(ImportReadings, OneEqualToAnOlderBillIsACustomersSteadyMonthAndIsMade) {
    // Bill 1 is customer 2's 120 units; bill 2 stands after it.
    data_.write("one.csv", "customer,units\n2,120\n");
    const support::run_result r = import({"bills", "one.csv"}, data_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    std::vector<bill_rec> expected = two_bills;
    expected.push_back({3, 2, "Jon Smth", 7.25f, 120});
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt")), expected);
    EXPECT_EQ(data_.contents("bi.txt"), "3");
}

// A sheet and the output format to import it with; the format is passed to the program as written,
// capitals included.
struct format_case {
    std::string what;
    std::string kind;
    std::string sheet;
    std::string format;
};

// Every sheet has two data rows, the number the test takes from the end of the report's listing.
// The names hold a comma, doubled quotes and a letter of two bytes, which CSV and JSON escape in
// different ways. The list copies readings, which must stay defined above it, as globals in one
// file are initialised in order.
const std::vector<format_case> format_cases = {
    {"readings as CSV", "bills", readings, "csv"},
    {"readings as JSON", "bills", readings, "json"},
    {"readings as JSON, its name in capitals", "bills", readings, "JSON"},
    {"customers as CSV", "customers", "name,price\n\"Eve, Jr.\",0.75\n\"Dee \"\"D\"\" Ng\",1.25\n",
     "csv"},
    {"customers as JSON", "customers", "name,price\nZo\xc3\xa9,0.75\n\"Dee \"\"D\"\"\",1.25\n",
     "json"},
};

class ImportOutput : public ::testing::TestWithParam<format_case> {};

TEST_P(ImportOutput, GivesTheRowsOnlyAsTheReportListsThem) {
    const format_case& c = GetParam();
    scratch_folder data("import-format");
    make_register(data);
    data.write("sheet.csv", c.sheet);
    // Run before the real import, so both start from the same register and give the same numbers.
    // The options stand before the command here and after the file below; both places must work.
    const support::run_result dry =
        import({"-n", "-O", c.format, c.kind, "sheet.csv"}, data.path());
    ASSERT_TRUE(dry.clean_exit()) << dry.describe_end() << dry.errors;
    const support::run_result r = import({c.kind, "sheet.csv", "-O", c.format}, data.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    const support::run_result listed =
        run_program(TESSARIN_REPORT, {c.kind, "-O", c.format}, data.path());
    ASSERT_TRUE(listed.clean_exit()) << listed.errors;
    std::string lower = c.format;
    // last_rows_of compares with "json" in lower case, so the case given as "JSON" is lowered for
    // it. The cast to unsigned char is needed because tolower is undefined for negative values
    // other than EOF.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // With JSON this also checks the array's opening and closing lines, so the import's output
    // must be a complete array and not a piece of the report's.
    EXPECT_EQ(r.output, last_rows_of(listed.output, lower, 2));
    EXPECT_EQ(dry.output, r.output);
    // The summary line is left out of CSV and JSON, where it would spoil the data for a program
    // reading it.
    EXPECT_EQ(r.output.find("made"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportOutput, ::testing::ValuesIn(format_cases),
                         support::named_by_what{});

TEST(ImportAnswers, HelpAndVersionOnStandardOutput) {
    scratch_folder data("import-help");
    const support::run_result help = import({"--help"}, data.path());
    EXPECT_TRUE(help.clean_exit());
    // Only the start is compared, so the rest of the help can change without touching this test;
    // the version's text below is treated the same way.
    EXPECT_TRUE(help.output.starts_with(
        "Usage: tessarin-import [-C DIR] [-n] [-O FORMAT] [--again] [--new] customers FILE\n"))
        << help.output;
    const support::run_result version = import({"--version"}, data.path());
    EXPECT_TRUE(version.clean_exit());
    EXPECT_TRUE(version.output.starts_with("tessarin-import (Tessarin) ")) << version.output;
    // Both answers are given in an empty folder without --new, so neither asks for a register, and
    // neither may leave a file behind.
    EXPECT_TRUE(support::snapshot_of(data.path()).empty());
}

}  // namespace
