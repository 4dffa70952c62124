// The mark of a correction as data: each mark's one line and back, every
// other spelling refused, and the command rebuilt from a mark, which a
// shell hands to tessarin-edit as exactly the words it stands for.
#include "storage/edit_mark.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "front/shell_quoting.hpp"
#include "storage/coding.hpp"
#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

using namespace std::string_literals;
using storage::edit_mark;
using storage::mark_kind;

// The price keeps its default. MarkLine compares it after reading as well, so parse_mark has to
// leave it alone in a rename.
edit_mark renaming(std::int32_t customer, std::string_view name) {
    edit_mark m;
    m.what = mark_kind::rename;
    m.customer = customer;
    m.name = storage::make_name(name);
    return m;
}

// The name keeps its default, which the mark read back has to match too.
edit_mark repricing(std::int32_t customer, float price) {
    edit_mark m;
    m.what = mark_kind::reprice;
    m.customer = customer;
    m.price = price;
    return m;
}

struct line_case {
    const char* what;
    edit_mark mark;
    std::string line;
};

// In a name, the quote and the backslash get a backslash, tab and CR their short escapes, and
// other bytes outside printable ASCII \x with two small hex digits; a single quote stays bare. A
// price is written without an exponent and has to read back as the same float: 0.1f, which is
// really about 0.10000000149, needs no more than 0.1.
const line_case line_cases[] = {
    {"a plain name", renaming(2, "Jon Smith"), "rename 2 \"Jon Smith\"\n"},
    {"quotes and a backslash", renaming(2, "Bo's \"Bar\"\\"),
     "rename 2 \"Bo's \\\"Bar\\\"\\\\\"\n"},
    {"controls and UTF-8 as escapes", renaming(3, "Jos\xc3\xa9\t\x1b\r\x7f"),
     "rename 3 \"Jos\\xc3\\xa9\\t\\x1b\\r\\x7f\"\n"},
    {"an empty name", renaming(1, ""), "rename 1 \"\"\n"},
    {"a shell's syntax is only bytes", renaming(3, "X; id `id` $(id)"),
     "rename 3 \"X; id `id` $(id)\"\n"},
    {"a number below 1 and a name with a dash", renaming(-5, "-Bo"), "rename -5 \"-Bo\"\n"},
    {"the lowest number", renaming(std::numeric_limits<std::int32_t>::min(), "A"),
     "rename -2147483648 \"A\"\n"},
    {"19 bytes of name", renaming(4, "abcdefghijklmnopqrs"), "rename 4 \"abcdefghijklmnopqrs\"\n"},
    {"a price", repricing(2, 8.5f), "reprice 2 8.5\n"},
    {"a price with no exact binary form", repricing(2, 0.1f), "reprice 2 0.1\n"},
    {"a price below 0", repricing(2, -2.5f), "reprice 2 -2.5\n"},
    {"zero below 0 keeps its sign", repricing(2, -0.0f), "reprice 2 -0\n"},
    {"the largest price in full", repricing(7, std::numeric_limits<float>::max()),
     "reprice 7 340282346638528859811704183484516925440\n"},
    {"the smallest price in full", repricing(7, std::numeric_limits<float>::denorm_min()),
     "reprice 7 0.000000000000000000000000000000000000000000001\n"},
};

class MarkLine : public ::testing::TestWithParam<line_case> {};

TEST_P(MarkLine, IsWrittenSoAndReadBackAsTheSameMark) {
    const line_case& c = GetParam();
    EXPECT_EQ(storage::mark_line(c.mark), c.line);
    const std::optional<edit_mark> read = storage::parse_mark(c.line);
    // Has to be an ASSERT, as the lines below dereference the result.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->what, c.mark.what);
    EXPECT_EQ(read->customer, c.mark.customer);
    EXPECT_EQ(storage::name_text(read->name), storage::name_text(c.mark.name));
    // Compared as bits because 0.0f == -0.0f: a mark that lost the sign of its zero would pass a
    // plain comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->price),
              std::bit_cast<std::uint32_t>(c.mark.price));
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkLine, ::testing::ValuesIn(line_cases),
                         support::named_by_what{});

struct refused_case {
    const char* what;
    std::string bytes;
};

// A mark has one accepted spelling, the one mark_line writes, so text that could be understood is
// refused too: "\x41" would mean A, 8.50 would mean 8.5, and 0.10000000149011612 reads as the same
// float as 0.1. Limits are tried one step beyond: 2147483648 is one more than a 32-bit number
// holds, and 20 bytes of name one more than a name keeps. The s suffix on the zero byte case keeps
// that byte in the string; without it the case would be a valid line.
const refused_case refused_cases[] = {
    {"shell syntax for a name", "rename 3 X; id\n"},
    {"a command after the name", "rename 3 \"X\"; id\n"},
    {"a second line", "rename 3 \"X\"\nrename 4 \"Y\"\n"},
    {"no line end", "rename 3 \"X\""},
    {"a CR before the line end", "rename 3 \"X\"\r\n"},
    {"nothing", ""},
    {"a line end alone", "\n"},
    {"a zero byte after the line", "rename 3 \"X\"\n\0"s},
    {"a blank first", " rename 3 \"X\"\n"},
    {"two blanks", "rename 3  \"X\"\n"},
    {"a blank at the end", "rename 3 \"X\" \n"},
    {"another command", "remove 3\n"},
    {"a command in capitals", "RENAME 3 \"X\"\n"},
    {"no number", "rename \"X\"\n"},
    {"no name", "rename 3\n"},
    {"a number with a plus", "rename +3 \"X\"\n"},
    {"a number with a zero before it", "rename 03 \"X\"\n"},
    {"zero below 0", "rename -0 \"X\"\n"},
    {"a number beyond 32 bits", "rename 2147483648 \"X\"\n"},
    {"a name without quotes", "rename 3 Jon\n"},
    {"a name without its closing quote", "rename 3 \"Jon\n"},
    {"a quote inside unescaped", "rename 3 \"Jo\"n\"\n"},
    {"an escape where the byte would do", "rename 3 \"\\x41\"\n"},
    {"a hex escape in capitals", "rename 3 \"\\x1B\"\n"},
    {"a hex escape of one digit", "rename 3 \"\\x1\"\n"},
    {"an unknown escape", "rename 3 \"\\q\"\n"},
    {"a backslash at the end", "rename 3 \"a\\\"\n"},
    {"a byte above ASCII as it is", "rename 3 \"Jos\xc3\xa9\"\n"},
    {"a control byte as it is", "rename 3 \"a\tb\"\n"},
    {"a zero byte in the name", "rename 3 \"a\\x00b\"\n"},
    {"a line end in the name", "rename 3 \"a\\nb\"\n"},
    {"20 bytes of name", "rename 3 \"abcdefghijklmnopqrst\"\n"},
    {"a price with a zero too many", "reprice 2 8.50\n"},
    {"a price with an exponent", "reprice 2 1e3\n"},
    {"a price with a plus", "reprice 2 +8.5\n"},
    {"a price without its leading zero", "reprice 2 .5\n"},
    {"a price in quotes", "reprice 2 \"8.5\"\n"},
    {"inf", "reprice 2 inf\n"},
    {"nan", "reprice 2 nan\n"},
    {"a hex price", "reprice 2 0x1p3\n"},
    {"an option after the price", "reprice 2 8.5 --bills\n"},
    {"a price rounded on reading", "reprice 2 0.10000000149011612\n"},
};

class MarkRefused : public ::testing::TestWithParam<refused_case> {};

TEST_P(MarkRefused, IsNoMark) {
    EXPECT_FALSE(storage::parse_mark(GetParam().bytes).has_value());
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkRefused, ::testing::ValuesIn(refused_cases),
                         support::named_by_what{});

// The record has the mark's number throughout, so the name or price alone decides. A name that is
// a mere beginning of the stored one does not count, and neither does a zero of the other sign,
// though == would call the two zeros equal.
TEST(MarkShown, ByTheNewNameOrTheNewPriceBitForBit) {
    storage::customer c;
    c.name = storage::make_name("Jon Smith");
    c.number = 2;
    c.price = 0.0f;
    EXPECT_TRUE(storage::shows_mark(renaming(2, "Jon Smith"), c));
    EXPECT_FALSE(storage::shows_mark(renaming(2, "Jon Smit"), c));
    EXPECT_TRUE(storage::shows_mark(repricing(2, 0.0f), c));
    EXPECT_FALSE(storage::shows_mark(repricing(2, -0.0f), c));
}

// What is at the mark's name, read without following a link, waiting at a
// FIFO or reading more than one byte past the limit.
struct reading_case {
    const char* what;
    // Puts the thing to be read at edit.txt in an empty scratch folder, or leaves the folder
    // empty.
    std::function<void(const support::scratch_folder&)> plant;
    bool present;
    // Stays true when nothing is there; it turns false for a link, a FIFO and a folder.
    bool plain;
    bool folder;
    // How many bytes read_mark hands back, which for a long file is fewer than the file holds.
    std::size_t bytes;
};

// Has to stand above reading_cases, which takes its size while the globals of this file are
// initialized in the order they are written.
const std::string valid_line = "rename 2 \"Jon Smith\"\n";

// A file of three times the limit gives limit + 1 bytes: the one extra byte is enough to show that
// it is too long, without reading the rest. The FIFO has no writer, so an ordinary blocking open
// for reading would hang the test.
const reading_case reading_cases[] = {
    {"nothing", [](const auto&) {}, false, true, false, 0},
    {"a mark", [](const auto& f) { f.write("edit.txt", valid_line); }, true, true, false,
     valid_line.size()},
    {"a file far past the limit",
     [](const auto& f) { f.write("edit.txt", std::string(3 * storage::edit_mark_limit, 'a')); },
     true, true, false, storage::edit_mark_limit + 1},
    {"a link to a mark",
     [](const auto& f) {
         // The link leads to a valid mark, so following it would give that line's bytes instead of
         // the 0 expected.
         f.write("elsewhere", valid_line);
         f.place("edit.txt", support::file_entry::link_to("elsewhere"));
     },
     true, false, false, 0},
    {"a FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.file("edit.txt").c_str(), 0644), 0); },
     true, false, false, 0},
    {"a folder", [](const auto& f) { f.make_folder("edit.txt"); }, true, false, true, 0},
};

class MarkReading : public ::testing::TestWithParam<reading_case> {};

TEST_P(MarkReading, SeesWhatIsThereAndFollowsNothing) {
    const reading_case& c = GetParam();
    const support::scratch_folder folder("mark-reading");
    c.plant(folder);
    const storage::mark_reading m = storage::read_mark(folder.file("edit.txt").c_str());
    // A link, a FIFO or a folder at the name is no failed read: it is reported through the flags,
    // and problem stays ok.
    EXPECT_TRUE(m.problem.ok()) << storage::describe(m.problem);
    EXPECT_EQ(m.present, c.present);
    EXPECT_EQ(m.plain, c.plain);
    EXPECT_EQ(m.folder, c.folder);
    EXPECT_EQ(m.bytes.size(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkReading, ::testing::ValuesIn(reading_cases),
                         support::named_by_what{});

TEST(MarkWriting, MakesTheLineAfreshAndRemovesIt) {
    const support::scratch_folder folder("mark-writing");
    const std::string path = folder.file("edit.txt");
    ASSERT_TRUE(storage::write_mark(path.c_str(), renaming(2, "Jon Smith")).ok());
    EXPECT_EQ(folder.contents("edit.txt"), valid_line);
    // Never over what stands there, nor through a link.
    EXPECT_FALSE(storage::write_mark(path.c_str(), repricing(2, 1.0f)).ok());
    // The refused write must also leave the first mark whole, not emptied by opening the file.
    EXPECT_EQ(folder.contents("edit.txt"), valid_line);
    ASSERT_TRUE(storage::remove_mark(path.c_str()).ok());
    EXPECT_FALSE(folder.exists("edit.txt"));
    // Nothing exists at the link's target, so a write that followed the link would create it; the
    // last check looks for that.
    folder.place("edit.txt", support::file_entry::link_to("elsewhere"));
    EXPECT_FALSE(storage::write_mark(path.c_str(), repricing(2, 1.0f)).ok());
    EXPECT_FALSE(folder.exists("elsewhere"));
}

// A stand-in for tessarin-edit that writes each of its arguments, each
// ended by a zero byte.
class arguments_seen {
  public:
    arguments_seen() {
        // "for a" without a list goes through the script's arguments. The format %s keeps printf
        // from reading signs inside an argument, and a zero byte can end each one because no
        // argument can contain it. The mode lets the shell run the file as a command.
        folder_.write("tessarin-edit", "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done\n", 0755);
    }

    std::vector<std::string> of(const std::string& command) const {
        const support::run_result r =
            support::run({.argv = {"/bin/sh", "-c", command},
                          .folder = folder_.path(),
                          .env = {{"PATH", folder_.path() + ":/usr/bin:/bin"}},
                          .whole_input = ""},
                         "", support::hang_limit);
        EXPECT_TRUE(r.clean_exit()) << command << ": " << r.describe_end() << " " << r.errors;
        std::vector<std::string> words;
        // Each zero byte ends a word: "2", zero, zero gives "2" and an empty word, so an empty
        // argument is not lost. The loop stops when no zero byte is left.
        for (std::size_t at = 0, end; (end = r.output.find('\0', at)) != std::string::npos;
             at = end + 1) {
            words.push_back(r.output.substr(at, end - at));
        }
        return words;
    }

  private:
    support::scratch_folder folder_{"mark-command"};
};

// Printable ASCII, or valid UTF-8 without controls: what may reach a screen.
bool shows_as_it_is(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so
        // UTF-8 letters would be refused.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // UTF-8 writes the controls U+0080 to U+009F as C2 followed by 80 to 9F. So C2 9B is
        // refused, while C3 A9, an accented e, goes through.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

struct command_case {
    const char* what;
    edit_mark mark;
    // Goes into the command as it stands, so it may hold options and has to be quoted for the
    // shell already, as 'my reg' is.
    std::string program;
    std::string command;
    std::vector<std::string> words;  // as tessarin-edit gets them
};

// A name or number with a leading dash needs "--" before the operands, or it would be read as an
// option. A name with controls or bytes that are not UTF-8 goes through printf in octal: E9
// becomes \351. In that format % and the backslash are doubled, a single quote becomes \047 since
// it would end the quoting, and a leading dash becomes \055 so that printf does not take it for an
// option. The double quotes around $( ) keep the result one word.
const command_case command_cases[] = {
    {"a name with a blank",
     renaming(2, "Jon Smith"),
     "tessarin-edit",
     "tessarin-edit rename 2 'Jon Smith'",
     {"rename", "2", "Jon Smith"}},
    {"in another folder",
     renaming(2, "Jon"),
     "tessarin-edit -C 'my reg'",
     "tessarin-edit -C 'my reg' rename 2 Jon",
     {"-C", "my reg", "rename", "2", "Jon"}},
    {"a name with a quote",
     renaming(2, "Bo's"),
     "tessarin-edit",
     "tessarin-edit rename 2 'Bo'\\''s'",
     {"rename", "2", "Bo's"}},
    {"shell syntax stays a name",
     renaming(3, "X; id `id` $(id)"),
     "tessarin-edit",
     "tessarin-edit rename 3 'X; id `id` $(id)'",
     {"rename", "3", "X; id `id` $(id)"}},
    {"UTF-8 letters quoted as they are",
     renaming(3, "Jos\xc3\xa9"),
     "tessarin-edit",
     "tessarin-edit rename 3 'Jos\xc3\xa9'",
     {"rename", "3", "Jos\xc3\xa9"}},
    {"a name with a dash",
     renaming(2, "-Bo"),
     "tessarin-edit",
     "tessarin-edit rename -- 2 -Bo",
     {"rename", "--", "2", "-Bo"}},
    {"a number below 1",
     renaming(-5, "Bo"),
     "tessarin-edit",
     "tessarin-edit rename -- -5 Bo",
     {"rename", "--", "-5", "Bo"}},
    {"an empty name",
     renaming(1, ""),
     "tessarin-edit",
     "tessarin-edit rename 1 ''",
     {"rename", "1", ""}},
    {"an escape byte never reaches the screen",
     renaming(1, "Ann\x1b[2J"),
     "tessarin-edit",
     "tessarin-edit rename 1 \"$(printf 'Ann\\033[2J')\"",
     {"rename", "1", "Ann\x1b[2J"}},
    {"a Latin-1 byte",
     renaming(1, "Caf\xe9"),
     "tessarin-edit",
     "tessarin-edit rename 1 \"$(printf 'Caf\\351')\"",
     {"rename", "1", "Caf\xe9"}},
    {"a C1 control",
     renaming(1, "a\xc2\x9b"),
     "tessarin-edit",
     "tessarin-edit rename 1 \"$(printf 'a\\302\\233')\"",
     {"rename", "1", "a\xc2\x9b"}},
    {"printf's own signs among controls",
     renaming(1, "a\t%\\'$`"),
     "tessarin-edit",
     "tessarin-edit rename 1 \"$(printf 'a\\011%%\\\\\\047$`')\"",
     {"rename", "1", "a\t%\\'$`"}},
    {"a dash before a control",
     renaming(1, "-\x01"),
     "tessarin-edit",
     "tessarin-edit rename -- 1 \"$(printf '\\055\\001')\"",
     {"rename", "--", "1", "-\x01"}},
    {"a new price with the bills",
     repricing(2, 8.5f),
     "tessarin-edit",
     "tessarin-edit reprice --bills 2 8.5",
     {"reprice", "--bills", "2", "8.5"}},
    {"a new price below 0",
     repricing(2, -2.5f),
     "tessarin-edit",
     "tessarin-edit reprice --bills -- 2 -2.5",
     {"reprice", "--bills", "--", "2", "-2.5"}},
};

class FinishingCommand : public ::testing::TestWithParam<command_case> {
  protected:
    static void SetUpTestSuite() { seen_ = new arguments_seen; }
    static void TearDownTestSuite() {
        delete seen_;
        seen_ = nullptr;
    }
    static arguments_seen* seen_;
};

arguments_seen* FinishingCommand::seen_ = nullptr;

TEST_P(FinishingCommand, ReachesTheProgramAsTheMarksWordsAndShowsAsItIs) {
    const command_case& c = GetParam();
    const std::string command = storage::finishing_command(c.program, c.mark);
    EXPECT_EQ(command, c.command);
    EXPECT_TRUE(shows_as_it_is(command));
    // Matching text alone would not prove the quoting right; here a shell takes the command apart,
    // and the words have to come out as the mark's.
    EXPECT_EQ(seen_->of(command), c.words);
}

INSTANTIATE_TEST_SUITE_P(Marks, FinishingCommand, ::testing::ValuesIn(command_cases),
                         support::named_by_what{});

// Tries the quoting on 254 bytes at once, so signs special to the shell, to printf and to the
// screen stand side by side in one argument.
TEST(ShellBytes, EveryByteButTheLineEndComesThroughAsOneWord) {
    std::string every;
    // Starts at 1 because an argument ends at its first zero byte. The line end is left out; the
    // table of refused marks does not allow it in a name either.
    for (int b = 1; b < 256; ++b) {
        if (b != '\n') every += static_cast<char>(b);
    }
    const arguments_seen seen;
    const std::string word = front::shell_bytes(every);
    EXPECT_TRUE(shows_as_it_is(word));
    // The expected vector has one element, so a word split at a blank or a tab would fail as
    // surely as a changed byte.
    EXPECT_EQ(seen.of("tessarin-edit " + word), std::vector<std::string>{every});
}

}  // namespace
