// A sheet read as the exports write CSV: its rows with the lines they start
// on, what spreadsheets add taken, and everything else out of shape refused
// at its line; its columns found by name and its fields read as the
// register stores them; the problems said at most twenty of a kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/problems.hpp"
#include "import/sheet_reader.hpp"
#include "import/sheet_rows.hpp"
#include "storage/coding.hpp"
#include "support/case_name.hpp"

namespace {

using import::sheet_kind;
using import::sheet_rows;

// Tests sheet reading in its stages, from tables of CSV text and what is expected of each.
// read_sheet turns bytes into rows or stops at one fault of shape; rows_of() goes further through
// a cursor and read_rows, which find the columns, make records and gather problems of content in a
// list. problem_lines then turns such a list into the text to show. This type holds a row in plain
// strings, so that tables and results compare directly.
struct row_seen {
    std::size_t line;
    std::vector<std::string> fields;
};

// Copies the fields into strings of their own, the same type the tables hold.
row_seen seen_of(const import::sheet_row& row) {
    return {row.line, std::vector<std::string>(row.fields.begin(), row.fields.end())};
}

struct read_case {
    std::string what;
    std::string bytes;
    std::vector<row_seen> rows;  // the header first
};

const std::vector<read_case> read_cases = {
    {"plain LF lines", "a,b\n1,2\n3,4\n", {{1, {"a", "b"}}, {2, {"1", "2"}}, {3, {"3", "4"}}}},
    {"CRLF lines and a byte order mark",
     "\xEF\xBB\xBF"
     "a,b\r\n1,2\r\n",
     {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"no line end after the last row", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"blank lines at the end", "a,b\n1,2\n\r\n\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"a quoted field with a comma, a doubled quote and a line end",
     "a,b\n\"x, \"\"y\"\"\nz\",2\n3,4\n",
     {{1, {"a", "b"}}, {2, {"x, \"y\"\nz", "2"}}, {4, {"3", "4"}}}},
    {"quoted fields with and without doubled quotes, row after row",
     "a,b\n\"p\",\"\"\"q\"\"\"\n\"\"\"\",r\n",
     {{1, {"a", "b"}}, {2, {"p", "\"q\""}}, {3, {"\"", "r"}}}},
    {"empty fields, blanks kept", "a,b,c\n, x ,\n", {{1, {"a", "b", "c"}}, {2, {"", " x ", ""}}}},
    {"an empty quoted field", "a,b\n\"\",2\n", {{1, {"a", "b"}}, {2, {"", "2"}}}},
    {"a byte order mark only at the start is taken",
     "a\n\xEF\xBB\xBF"
     "b\n",
     {{1, {"a"}},
      {2,
       {"\xEF\xBB\xBF"
        "b"}}}},
};

class SheetRead : public ::testing::TestWithParam<read_case> {};

TEST_P(SheetRead, GivesEachRowWithTheLineItStartsOn) {
    const read_case& c = GetParam();
    const import::sheet_reading r = import::read_sheet(c.bytes);
    ASSERT_FALSE(r.fault) << r.fault->line << ": " << r.fault->what;
    // The header goes in first, so it is compared like any row, and "row 0" in a message means the
    // header.
    std::vector<row_seen> seen = {seen_of(r.read.header)};
    for (const import::sheet_row& row : r.read.rows) seen.push_back(seen_of(row));
    // Must stop on a difference, because the loop uses one index for both lists.
    ASSERT_EQ(seen.size(), c.rows.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].line, c.rows[i].line) << "row " << i;
        EXPECT_EQ(seen[i].fields, c.rows[i].fields) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Import, SheetRead, ::testing::ValuesIn(read_cases),
                         support::named_by_what{});

// The unnamed namespace keeps this type apart from the fault_case of the front tests.
struct fault_case {
    std::string what;
    std::string bytes;
    std::size_t line;
    std::string said;
};

const std::vector<fault_case> fault_cases = {
    {"nothing at all", "", 1, "no header line"},
    {"a byte order mark and blank lines only", "\xEF\xBB\xBF\r\n\n", 1, "no header line"},
    {"an open quote names the line it opened on", "a,b\n1,2\n\"x\ny\n", 3,
     "an open quote: the field is never closed"},
    {"a quote inside a plain field", "a,b\n1,2\n3,4\"\n", 3,
     "a quote inside a field that does not begin with one"},
    {"text after a closing quote", "a,b\n\"1\"x,2\n", 2,
     "a quoted field goes on after its closing quote"},
    {"a CR alone", "a,b\n1\r2,3\n", 2, "a CR that does not end the line"},
    {"a CR alone at the very end", "a,b\n1,2\r", 2, "a CR that does not end the line"},
    {"an empty line among the rows", "a,b\n1,2\n\n3,4\n", 3, "an empty line among the rows"},
    {"a line after a quoted line end counts", "a\n\"x\ny\"\n\"z\"q\n", 4,
     "a quoted field goes on after its closing quote"},
};

class SheetRefused : public ::testing::TestWithParam<fault_case> {};

TEST_P(SheetRefused, SaysWhatIsOutOfShapeAndItsLine) {
    const fault_case& c = GetParam();
    const import::sheet_reading r = import::read_sheet(c.bytes);
    // Stops here when there is no fault, since the lines after it read one.
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(r.fault->line, c.line);
    EXPECT_EQ(r.fault->what, c.said);
}

INSTANTIATE_TEST_SUITE_P(Import, SheetRefused, ::testing::ValuesIn(fault_cases),
                         support::named_by_what{});

// Adds what is wrong with the contents to problems, and expects the shape of the sheet to be in
// order, so a slip in a test's own CSV does not pass for a problem of content.
sheet_rows rows_of(sheet_kind kind, const std::string& csv,
                   std::vector<import::problem>& problems) {
    import::sheet_cursor cursor(csv);
    import::sheet_rows rows = import::read_rows(kind, cursor, problems);
    // Looked at after read_rows, which is what moves the cursor through the text.
    EXPECT_FALSE(cursor.fault());
    return rows;
}

// The header has no bill column, so the rows are not numbered, and no price column, so the extra
// price is left unset instead of being 0. The Total column is accepted without a problem.
TEST(SheetRows, ColumnsAreFoundByNameInAnyOrderAndCase) {
    std::vector<import::problem> problems;
    const import::sheet_rows rows =
        rows_of(sheet_kind::bills, "UNITS,Name,customer,Total\n120,Ann Lee,7,1.5\n", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().what;
    ASSERT_EQ(rows.bills.size(), 1u);
    EXPECT_FALSE(rows.numbered);
    EXPECT_EQ(rows.bills[0].customer, 7);
    EXPECT_EQ(rows.bills[0].units, 120);
    EXPECT_EQ(rows.name_of(0), "Ann Lee");
    EXPECT_FALSE(rows.extras_of(0).price);
    EXPECT_EQ(rows.bills[0].line, 2u);
}

// The number column makes this a restore, which takes what a sheet without numbers is refused: an
// empty name, a price below zero and a control byte in a name. The third name is 18 bytes and then
// a character of two, 20 in all; a name holds 19, and cutting there would split that character, so
// 18 remain.
TEST(SheetRows, ARestoreKeepsItsNumbersAndTheMenusValues) {
    std::vector<import::problem> problems;
    const import::sheet_rows rows = rows_of(
        sheet_kind::customers,
        "number,name,price\n9,,-1.5\n4,Ann\x1b,0\n5,Jonathan Smithsons\xc3\xb8,2\n", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().what;
    ASSERT_TRUE(rows.numbered);
    ASSERT_EQ(rows.customers.size(), 3u);
    EXPECT_EQ(rows.customers[0].number, 9);
    EXPECT_EQ(storage::name_text(rows.customers[0].name), "");
    // Exact comparison holds because -1.5 has an exact binary form.
    EXPECT_EQ(rows.customers[0].price, -1.5f);
    EXPECT_EQ(storage::name_text(rows.customers[1].name), "Ann\x1b");
    // Cut as the menu cuts a typed name: at a whole character.
    EXPECT_EQ(storage::name_text(rows.customers[2].name), "Jonathan Smithsons");
}

// For bills it is the bill column that makes the sheet a restore. The names are read back through
// name_of with the index of the row, counted from 0 without the header.
TEST(SheetRows, ARestoredBillsNameIsCutAsTheMenuCutsOne) {
    std::vector<import::problem> problems;
    const import::sheet_rows rows =
        rows_of(sheet_kind::bills,
                "bill,customer,name,units\n3,1,Jonathan Smithsons\xc3\xb8,5\n4,1,,6\n", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().what;
    ASSERT_EQ(rows.bills.size(), 2u);
    EXPECT_EQ(rows.name_of(0), "Jonathan Smithsons");
    // An empty name on a restore is an empty name, not one left out.
    EXPECT_EQ(rows.name_of(1), "");
}

struct rows_case {
    std::string what;
    sheet_kind kind;
    std::string csv;
    std::vector<std::string> said;  // "LINE: what", in order
};

const std::vector<rows_case> rows_cases = {
    {"a column of another name",
     sheet_kind::customers,
     "name,price,colour\n",
     {"1: the column \"colour\" is none of customers' (number, name, price)"}},
    {"a missing column", sheet_kind::bills, "customer,price\n", {"1: no column units"}},
    {"a column twice",
     sheet_kind::customers,
     "name,price,Name\n",
     {"1: the column name is there twice"}},
    {"a column name quoted as check quotes",
     sheet_kind::customers,
     "name,price,\"\x1b\"\n",
     {"1: the column \"\\x1b\" is none of customers' (number, name, price)"}},
    {"too few and too many fields",
     sheet_kind::customers,
     "name,price\nAnn\nBo,1,2\n",
     {"2: 1 field where the header has 2", "3: 3 fields where the header has 2"}},
    {"a price with a decimal comma",
     sheet_kind::customers,
     "name,price\nAnn,\"5,75\"\n",
     {"2: price \"5,75\" is not a number (write 5.75)"}},
    {"numbers that are no numbers",
     sheet_kind::bills,
     "customer,units\n12O,1\n1,1e2\n1, 5\n0x1A,2\n1,2147483648\n",
     {"2: customer \"12O\" is not a number", "3: units \"1e2\" is not a number",
      "4: units \" 5\" is not a number", "5: customer \"0x1A\" is not a number",
      "6: units \"2147483648\" is not a number"}},
    {"prices that are no numbers",
     sheet_kind::customers,
     "name,price\nA,inf\nB,nan\nC,1.2.3\nD,\nE,1e99\n",
     {"2: price \"inf\" is not a number", "3: price \"nan\" is not a number",
      "4: price \"1.2.3\" is not a number", "5: price \"\" is not a number",
      "6: price \"1e99\" is not a number"}},
    {"below zero on a sheet",
     sheet_kind::bills,
     "customer,units,price\n1,-5,\n2,5,-0.5\n",
     {"2: units -5 is below 0", "3: price -0.5 is below 0"}},
    {"names a sheet may not carry",
     sheet_kind::customers,
     "name,price\n,1\nA\tB,1\nA\xc2\x85,1\nabcdefghijklmnopqrst,1\n",
     {"2: an empty name", "3: the name \"A\\tB\" holds a control byte",
      "4: the name \"A\\xc2\\x85\" holds a control byte",
      "5: the name \"abcdefghijklmnopqrst\" is 20 bytes long; a name holds at most 19"}},
    {"a restore row without its number",
     sheet_kind::bills,
     "bill,customer,units\n,1,5\nx,1,5\n",
     {"2: no bill number: a row of a sheet with numbers keeps its own",
      "3: bill \"x\" is not a number"}},
};

class SheetRowsRefused : public ::testing::TestWithParam<rows_case> {};

TEST_P(SheetRowsRefused, SayEachProblemWithItsLine) {
    const rows_case& c = GetParam();
    std::vector<import::problem> problems;
    // rows_of also expects no fault of shape, so these sheets are well-formed CSV, refused for
    // their contents.
    const import::sheet_rows rows = rows_of(c.kind, c.csv, problems);
    std::vector<std::string> said;
    for (const import::problem& p : problems)
        said.push_back(std::to_string(p.line) + ": " + p.what);
    // Compares the whole list, so a problem too many, one missing or one out of order fails as
    // well.
    EXPECT_EQ(said, c.said);
    // A row with a problem makes no record.
    EXPECT_TRUE(rows.customers.empty() && rows.bills.empty());
}

INSTANTIATE_TEST_SUITE_P(Import, SheetRowsRefused, ::testing::ValuesIn(rows_cases),
                         support::named_by_what{});

TEST(ProblemLines, SayTwentyOfAKindThenHowManyMore) {
    std::vector<import::problem> problems;
    // Added from the last line to the first, so the ascending order expected below must come from
    // problem_lines.
    for (std::size_t line = 30; line >= 2; --line)
        problems.push_back({import::problem_kind::not_registered, line, "x"});
    problems.push_back({import::problem_kind::twice, 5, "y"});
    const std::vector<std::string> lines = import::problem_lines("s.csv", problems);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "s.csv:2: x");
    EXPECT_EQ(lines[3], "s.csv:5: x");
    EXPECT_EQ(lines[4], "s.csv:5: y");
    EXPECT_EQ(lines[20], "s.csv:21: x");
    EXPECT_EQ(lines[21], "s.csv: and 9 more of the same kind as line 21");
}

}  // namespace
