// The buffered output and the table writer in the process: the bytes that
// reach a file, for pieces of every size and for each output format.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"

namespace {

// What body writes through an output_stream into a new file.
std::string written_by(const std::function<void(report::output_stream&)>& body) {
    // The result is read back from the closed file, so it is what reached the disk and not what
    // the stream still holds. The checks here are EXPECT, not ASSERT, because GoogleTest's fatal
    // checks need a function that returns void.
    support::scratch_folder folder("report-formats");
    const std::string path = folder.file("out");
    storage::result<storage::file> f =
        storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_TRUE(f.ok());
    {
        // The inner block ends the stream's life before the file it writes to is closed. finish()
        // comes first within it, so that a failure to write out the last buffered bytes is
        // checked.
        report::output_stream out(f.value);
        body(out);
        EXPECT_TRUE(out.finish().ok());
    }
    EXPECT_TRUE(f.value.close().ok());
    return folder.contents("out");
}

// Runs through 23 successive characters and starts again: from 'a' it gives 'a' to 'w', then 'a'.
// A lost or doubled stretch shows up unless its length is a multiple of 23.
std::string pattern(std::size_t n, char first) {
    std::string s(n, ' ');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 23);
    return s;
}

TEST(OutputStream, PiecesOfEverySizeArriveInOrder) {
    constexpr std::size_t capacity = report::output_stream::capacity;
    // Nothing, single bytes, a piece that nearly fills the buffer, one of exactly its capacity and
    // one of more than twice that. The pieces made in place come between them and shift where each
    // one starts.
    const std::size_t sizes[] = {
        0, 1, 100, capacity - 150, 49, 1, capacity, 3, 2 * capacity + 7, capacity - 1, 2};
    std::string expected;
    const std::string got = written_by([&](report::output_stream& out) {
        char first = 'a';
        for (std::size_t n : sizes) {
            const std::string piece = pattern(n, first++);
            expected += piece;
            out.write(piece);
            // Then a piece made in place, of a size that often does not fit.
            const std::string made = pattern(n % 97 + 1, 'A');
            expected += made;
            // room() is asked for the whole size before a byte is written, and done() gets the end
            // of what was put there, not a count.
            char* at = out.room(made.size());
            made.copy(at, made.size());
            out.done(at + made.size());
        }
    });
    // The sizes are compared first, and the contents as a bool, so that a mismatch does not print
    // several buffers' worth of text.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST(OutputStream, AFailedWriteIsKeptForTheEnd) {
    storage::result<storage::file> full = storage::file::open("/dev/full", O_WRONLY, 0);
    ASSERT_TRUE(full.ok());
    report::output_stream out(full.value);
    // Leaves one byte free, so nothing has gone to the device yet. The 13 bytes of the next piece
    // do not fit and force the first real write, which /dev/full refuses.
    out.write(pattern(report::output_stream::capacity - 1, 'a'));
    EXPECT_FALSE(out.failed());  // still in the buffer
    out.write("over the edge");
    EXPECT_TRUE(out.failed());
    // After the failure the stream must still take pieces larger than its buffer and still hand
    // out room. The ten bytes are never filled, as they can reach no file.
    out.write(pattern(3 * report::output_stream::capacity, 'a'));
    out.done(out.room(10) + 10);
    const storage::status s = out.finish();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.err, ENOSPC);
}

// The second heading has 8 characters for a width of 3, so it pushes the rest of the txt header
// along. Its quotes also test the escaping of CSV headings and JSON keys.
constexpr std::array<report::column, 4> columns = {{
    {"n", 40, report::align::right},
    {"say \"hi\"", 3, report::align::left},
    {"r", 10, report::align::right},
    {"x", 1, report::align::left},
}};

// The cells are given in the order of the columns, one call each, and end_row() closes each row.
// The second row holds the hard values: a quote, an infinity and an empty text in the last column.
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
    // With three more characters these blanks make the first column's 40: "  n", "  7" and "-12"
    // each fill the rest.
    const std::string blanks(37, ' ');
    struct table_case {
        report::format f;
        bool with_rows;
        std::string expected;
    };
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
        EXPECT_EQ(support::quoted(table_of(c.f, c.with_rows)), support::quoted(c.expected))
            << static_cast<int>(c.f) << (c.with_rows ? " with rows" : " empty");
    }
}

}  // namespace
