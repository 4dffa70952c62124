// The buffered output and the table writer in the process: the bytes that
// reach a file, for pieces of every size and for each output format.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"

namespace {

// What body writes through an output_stream into a new file.
std::string written_by(const std::function<void(report::output_stream&)>& body) {
    // The folder is new for each call, so O_EXCL succeeds and the file holds nothing but what body
    // wrote.
    support::scratch_folder folder("report-formats");
    const std::string path = folder.file("out");
    storage::result<storage::file> f =
        storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_TRUE(f.ok());
    {
        // The stream refers to the file, so it lives in a scope of its own and is gone before the
        // file is closed. Its finish is checked here because an error in writing the last buffered
        // bytes can show up only there.
        report::output_stream out(f.value);
        body(out);
        EXPECT_TRUE(out.finish().ok());
    }
    EXPECT_TRUE(f.value.close().ok());
    return folder.contents("out");
}

// Runs through 23 characters again and again, starting from first. A stretch that is lost or
// written twice shifts what follows it, unless its length is a multiple of 23.
std::string pattern(std::size_t n, char first) {
    std::string s(n, ' ');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 23);
    return s;
}

TEST(OutputStream, PiecesOfEverySizeArriveInOrder) {
    constexpr std::size_t capacity = report::output_stream::capacity;
    // The sizes lie around the buffer's edges: nothing, one byte less than the capacity, exactly
    // the capacity, and more than twice as much, with small pieces between them to move the place
    // where the buffer fills up.
    const std::size_t sizes[] = {
        0, 1, 100, capacity - 150, 49, 1, capacity, 3, 2 * capacity + 7, capacity - 1, 2};
    std::string expected;
    const std::string got = written_by([&](report::output_stream& out) {
        char first = 'a';
        for (std::size_t n : sizes) {
            // Each piece starts one character later than the one before, so two pieces that change
            // places do not look alike.
            const std::string piece = pattern(n, first++);
            expected += piece;
            out.write(piece);
            // Then a piece made in place, of a size that often does not fit.
            const std::string made = pattern(n % 97 + 1, 'A');
            expected += made;
            // room gives a place for that many bytes in a row, and done is then told where the
            // filled part ends. The two belong together, with no other write between them.
            char* at = out.room(made.size());
            made.copy(at, made.size());
            out.done(at + made.size());
        }
    });
    // The sizes are compared first, and the bytes then with ==, so a failure does not print
    // several buffers' worth of text.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST(OutputStream, AFailedWriteIsKeptForTheEnd) {
    // On Linux each write to /dev/full fails with ENOSPC, so the error comes at a moment the test
    // can choose.
    storage::result<storage::file> full = storage::file::open("/dev/full", O_WRONLY, 0);
    ASSERT_TRUE(full.ok());
    report::output_stream out(full.value);
    // One byte less than the capacity stays in the buffer. The 13 bytes that follow do not fit, so
    // the stream has to write, and only then can it learn of the error.
    out.write(pattern(report::output_stream::capacity - 1, 'a'));
    EXPECT_FALSE(out.failed());  // still in the buffer
    out.write("over the edge");
    EXPECT_TRUE(out.failed());
    // After a failure the calls must still be possible, so that callers need not test after each
    // piece: a long write, and room with done. The error has to survive them until finish.
    out.write(pattern(3 * report::output_stream::capacity, 'a'));
    out.done(out.room(10) + 10);
    const storage::status s = out.finish();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.err, ENOSPC);
}

// The second heading is eight characters in a column of three and holds quotes, so one table shows
// both a heading that pushes its line and the quoting of keys in csv and json.
constexpr std::array<report::column, 4> columns = {{
    {"n", 40, report::align::right},
    {"say \"hi\"", 3, report::align::left},
    {"r", 10, report::align::right},
    {"x", 1, report::align::left},
}};

// The order each table needs: begin, then for each row its cells from left to right and end_row,
// then finish. An empty table still has begin and finish.
std::string table_of(report::format f, bool with_rows) {
    return written_by([&](report::output_stream& out) {
        report::table_writer table(f, columns, out);
        table.begin();
        if (with_rows) {
            table.integer(7);
            table.name("ab");
            table.real(2.5);
            table.text("z");
            table.end_row();
            table.integer(-12);
            table.name("a\"b");
            table.real(std::numeric_limits<double>::infinity());
            table.text("");
            table.end_row();
        }
        table.finish();
    });
}

TEST(TableWriter, WritesEachFormatsSeparatorsKeysAndPadding) {
    // The first column is 40 wide and its longest cell, -12, takes three places, which leaves 37
    // blanks that the lines below have in common.
    const std::string blanks(37, ' ');
    struct table_case {
        report::format f;
        bool with_rows;
        std::string expected;
    };
    // In txt the last column is not filled up: the empty cell leaves just the two blanks that part
    // the columns. In json the comma stands between rows and not after the last, infinity is null,
    // and a table without rows is [] on one line.
    const table_case cases[] = {
        {report::format::txt, true,
         blanks + "  n  say \"hi\"           r  x\n" +  //
             blanks + "  7  ab     2.500000  z\n" +     //
             blanks + "-12  a\"b         inf  \n"},
        {report::format::txt, false, blanks + "  n  say \"hi\"           r  x\n"},
        {report::format::csv, true,
         "n,\"say \"\"hi\"\"\",r,x\r\n"
         "7,ab,2.500000,z\r\n"
         "-12,\"a\"\"b\",inf,\r\n"},
        {report::format::csv, false, "n,\"say \"\"hi\"\"\",r,x\r\n"},
        {report::format::json, true,
         "[\n"
         "{\"n\":7,\"say \\\"hi\\\"\":\"ab\",\"r\":2.500000,\"x\":\"z\"},\n"
         "{\"n\":-12,\"say \\\"hi\\\"\":\"a\\\"b\",\"r\":null,\"x\":\"\"}\n"
         "]\n"},
        {report::format::json, false, "[]\n"},
    };
    for (const table_case& c : cases) {
        // Both sides are compared in quoted form, so a difference in line ends or control bytes
        // can be read in the failure message.
        EXPECT_EQ(support::quoted(table_of(c.f, c.with_rows)), support::quoted(c.expected))
            << static_cast<int>(c.f) << (c.with_rows ? " with rows" : " empty");
    }
}

// txt alone: the cells that fill their column, that push the rest of their
// line, and the values that take the writer's longer ways.
constexpr std::array<report::column, 4> narrow = {{
    {"n", 4, report::align::right},
    {"name", 5, report::align::left},
    {"r", 9, report::align::right},
    {"k", 3, report::align::right},
}};
// The pad for a short cell is longer here than in the other tables: a single character needs 99
// blanks before it.
constexpr std::array<report::column, 2> wide = {{
    {"w", 100, report::align::right},
    {"v", 3, report::align::left},
}};
// With a width of 0 each character is already too many, so no pad may be worked out below zero.
constexpr std::array<report::column, 2> none_wide = {{
    {"", 0, report::align::right},
    {"", 0, report::align::left},
}};

struct txt_row_values {
    std::int64_t n;
    std::string name;
    double r;
    std::int64_t k;
};

// The rows are taken by value and moved into the returned function. It runs long after the braces
// that listed them are gone, since the table of cases is built before the tests start.
std::function<void(report::table_writer&)> narrow_rows(std::vector<txt_row_values> rows) {
    return [rows = std::move(rows)](report::table_writer& table) {
        for (const txt_row_values& v : rows) {
            table.integer(v.n);
            table.name(v.name);
            table.real(v.r);
            table.integer(v.k);
            table.end_row();
        }
    };
}

struct txt_case {
    const char* what;
    // The span does not own its columns. The arrays it points to are constants of this file and
    // outlive the cases.
    std::span<const report::column> columns;
    std::function<void(report::table_writer&)> rows;
    std::string expected;  // after the header
    // A case that says nothing here gets the decimals the screen shows; the one with two decimals
    // sets its own.
    int decimals = report::shown_decimals;
};

std::string txt_of(const txt_case& c) {
    return written_by([&](report::output_stream& out) {
        report::table_writer table(report::format::txt, c.columns, out, c.decimals);
        table.begin();
        c.rows(table);
        table.finish();
    });
}

const std::string narrow_header = "   n  name           r    k\n";
// The heading v is not filled up to its three places, because it stands in the last column.
const std::string wide_header = std::string(99, ' ') + "w  v\n";
const std::string none_wide_header = "  \n";
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// A cell that is too long is never cut: 10000 in a column of four moves the rest of its line one
// place on, and the next line stands straight again. Names are measured in characters, so five
// letters of two bytes each fill a column of five. 0.0 and -0.0 compare equal but are shown apart,
// so a writer that keeps the last real's text cannot go by == alone.
const txt_case txt_cases[] = {
    {"integers that fill their column, then one digit more", narrow,
     narrow_rows({{9999, "ab", 2.5, 999}, {10000, "ab", 2.5, 1000}, {7, "ab", 2.5, 7}}),
     "9999  ab      2.500000  999\n"
     "10000  ab      2.500000  1000\n"
     "   7  ab      2.500000    7\n"},
    {"zero and negative integers", narrow, narrow_rows({{0, "", 0.0, -12}, {-1, "", -0.0, -123}}),
     "   0          0.000000  -12\n"
     "  -1         -0.000000  -123\n"},
    {"the ends of 64 bits", narrow, narrow_rows({{int64_min, "a", 1, int64_max}}),
     "-9223372036854775808  a       1.000000  9223372036854775807\n"},
    {"a wide name pushes what follows it, a wide real pushes it on", narrow,
     narrow_rows({{1, "abcdefg", 2.5, 7}, {2, "abcdef", 12345678.5, 7}, {3, "abcde", 2.5, 7}}),
     "   1  abcdefg   2.500000    7\n"
     "   2  abcdef  12345678.500000    7\n"
     "   3  abcde   2.500000    7\n"},
    {"names of more bytes than characters, and with a control byte", narrow,
     narrow_rows({{1, "Zo\xc3\xab", 2.5, 7},
                  {2, "\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab", 2.5, 7},
                  {3, "\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab", 2.5, 7},
                  {4, "a\tb", 2.5, 7}}),
     "   1  Zo\xc3\xab     2.500000    7\n"
     "   2  \xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab   2.500000    7\n"
     "   3  \xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab   2.500000    7\n"
     "   4  a?b     2.500000    7\n"},
    {"reals that are not finite", narrow,
     narrow_rows({{1, "a", nan, 7}, {2, "a", -inf, 7}, {3, "a", inf, 7}}),
     "   1  a            nan    7\n"
     "   2  a           -inf    7\n"
     "   3  a            inf    7\n"},
    {"a real as on the row before, then others", narrow,
     narrow_rows({{1, "a", 2.5, 7},
                  {2, "a", 2.5, 7},
                  {3, "a", 0.0, 7},
                  {4, "a", -0.0, 7},
                  {5, "a", 2.5, 7}}),
     "   1  a       2.500000    7\n"
     "   2  a       2.500000    7\n"
     "   3  a       0.000000    7\n"
     "   4  a      -0.000000    7\n"
     "   5  a       2.500000    7\n"},
    {"reals and an amount with two decimals", narrow,
     [](report::table_writer& table) {
         // The first three rows come from the helper, called at once on this table. The fourth is
         // written by hand, as the helper writes its reals with real and not with amount.
         narrow_rows({{1, "a", 2.5, 7}, {2, "a", 1.005, 7}, {3, "a", -0.001, 7}})(table);
         table.integer(4);
         table.name("a");
         // -1234567 millionths are -1.234567, which two decimals show as -1.23.
         table.amount(report::round_millionths(-1234567, 2));
         table.integer(7);
         table.end_row();
     },
     "   1  a           2.50    7\n"
     "   2  a           1.01    7\n"
     "   3  a           0.00    7\n"
     "   4  a          -1.23    7\n",
     2},
    {"pads longer than a run of blanks, and a cell longer than the stream's buffer", wide,
     [](report::table_writer& table) {
         // Two bytes but one character, so the pad is 99 blanks and not 98.
         table.name("\xc3\xab");
         table.text("");
         table.end_row();
         // One cell that cannot fit into the stream's buffer even when that is empty. It is also
         // wider than its column, so it gets no pad.
         table.text(std::string(report::output_stream::capacity + 10, 'x'));
         table.text("ab");
         table.end_row();
         table.integer(5);
         table.name("abcd");
         table.end_row();
     },
     std::string(99, ' ') + "\xc3\xab  \n" +
         std::string(report::output_stream::capacity + 10, 'x') + "  ab\n" + std::string(99, ' ') +
         "5  abcd\n"},
    {"columns of no width, pushed by every character", none_wide,
     [](report::table_writer& table) {
         // Only the two blanks between the columns are left: 0 and 12 give "0  12", and -3 with an
         // empty text ends in those blanks.
         table.integer(0);
         table.integer(12);
         table.end_row();
         table.integer(-3);
         table.text("");
         table.end_row();
     },
     "0  12\n"
     "-3  \n"},
};

TEST(TableWriter, TxtCellsFillTheirColumnsOrPushTheirLine) {
    for (const txt_case& c : txt_cases) {
        // The heading is chosen by which array the case points to. A case with a new set of
        // columns needs a branch here, or it is compared with the heading of the columns without
        // width.
        const std::string& header = c.columns.data() == narrow.data() ? narrow_header
                                    : c.columns.data() == wide.data() ? wide_header
                                                                      : none_wide_header;
        EXPECT_EQ(support::quoted(txt_of(c)), support::quoted(header + c.expected)) << c.what;
    }
}

// Rows enough to fill the stream's buffer several times, each row's line
// made here from its values.
TEST(TableWriter, TxtRowsPastTheStreamsBufferKeepTheirColumns) {
    std::vector<txt_row_values> rows;
    std::string expected = narrow_header;
    // The width is compared before the subtraction, because the sizes are unsigned and a text
    // longer than its column would otherwise ask for a huge pad.
    auto right = [](std::string text, std::size_t width) {
        return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
    };
    for (int i = 0; i < 10000; ++i) {
        // The real changes at each seventh row and stays the same for the six after it. The names
        // run from 0 to 6 characters with the same step, so one row in seven is too long for the
        // column of five and pushes its line.
        const double r = i % 7 == 0 ? 0.5 : 0.25;
        rows.push_back({i, std::string(static_cast<std::size_t>(i % 7), 'a'), r, i % 1000});
        const std::string name = std::string(static_cast<std::size_t>(i % 7), 'a');
        expected += right(std::to_string(i), 4) + "  " + name +
                    std::string(name.size() < 5 ? 5 - name.size() : 0, ' ') + "  " +
                    right(r == 0.5 ? "0.500000" : "0.250000", 9) + "  " +
                    right(std::to_string(i % 1000), 3) + "\n";
    }
    const std::string got = txt_of({"many rows", narrow, narrow_rows(rows), ""});
    // A line has at least 28 bytes, so 10000 of them make over 280000. The check fails if the
    // buffer ever grows so large that the rows no longer fill it several times.
    ASSERT_GT(got.size(), 4 * report::output_stream::capacity);
    // On failure only the place of the first difference is given. mismatch gets the ends of both
    // texts, so it stays within them if their lengths differ.
    EXPECT_TRUE(got == expected)
        << "the listings differ from byte "
        << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
               got.begin();
}

}  // namespace
