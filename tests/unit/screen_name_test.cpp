/*
 * Checks three rules for text as bytes: controls are shown as question marks, UTF-8 is measured
 * one character or one invalid run at a time, and a name is cut to a byte limit without splitting
 * a character. Each rule has a table of cases that feeds its own parameterized tests, and the
 * masking table feeds two. One further test needs no table: it tries all 256 lead bytes, to hold
 * the announced length and the reader to the same answer.
 */
#include "console/screen_name.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/name_cut.hpp"
#include "console/utf8.hpp"
#include "support/case_name.hpp"

namespace {

using namespace std::string_literals;

struct masking_case {
    const char* what;
    std::string stored;
    std::string shown;
};

// Some literals are split because a hex escape takes every hex digit after it: "\x1f" followed
// directly by b would be read as \x1fb. The C1 controls are the pairs C2 80 to C2 9F, two bytes
// for one mark; C2 A0 lies just past them and stays.
const masking_case masking_cases[] = {
    {"plain letters stay", "Ann Lee", "Ann Lee"},
    {"empty name", "", ""},
    {"escape starts a sequence", "\x1b[2JAnn", "?[2JAnn"},
    {"every C0 control",
     "a\x01\x09\x0a\x0d\x1f"
     "b",
     "a?????b"},
    {"delete",
     "a\x7f"
     "b",
     "a?b"},
    {"a blank is no control", " a b ", " a b "},
    {"C1 control pair is one mark",
     "a\xc2\x9b"
     "1m",
     "a?1m"},
    {"first and last C1 control", "\xc2\x80\xc2\x9f", "??"},
    {"no-break space is a letter",
     "a\xc2\xa0"
     "b",
     "a\xc2\xa0"
     "b"},
    {"lone C2 at the end stays", "ab\xc2", "ab\xc2"},
    {"UTF-8 letters stay", "Jos\xc3\xa9 M\xc3\xbcller", "Jos\xc3\xa9 M\xc3\xbcller"},
    {"lone Latin-1 byte stays", "Jos\xe9", "Jos\xe9"},
    {"C2 before a control masks only the control", "\xc2\x1b", "\xc2?"},
};

class ScreenName : public ::testing::TestWithParam<masking_case> {};

TEST_P(ScreenName, ShowsControlsAsQuestionMarksAndTheRestAsStored) {
    const masking_case& c = GetParam();
    EXPECT_EQ(console::screen_name(c.stored), c.shown);
    // The row's two texts also give the answer expected here: "Ann Lee" is shown as stored, so it
    // must report no controls.
    EXPECT_EQ(console::has_screen_controls(c.stored), c.stored != c.shown);
}

TEST_P(ScreenName, AppendsAfterWhatIsThere) {
    const masking_case& c = GetParam();
    std::string out = "x|";
    console::append_screen_name(out, c.stored);
    EXPECT_EQ(out, "x|" + c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenName, ::testing::ValuesIn(masking_cases),
                         support::named_by_what{});

// The one reader of UTF-8 that the screen, the name cut, the key wait and
// the report's texts share.
struct utf8_case {
    const char* what;
    std::string bytes;
    std::size_t length;  // of the character at 0, or 0 for none
    std::size_t skip;    // the invalid run at 0, when length is 0
};

// The second byte has a narrower range after some leads: from A0 after E0, up to 9F after ED, from
// 90 after F0, up to 8F after F4. A second byte outside it leaves the lead alone as the invalid
// run, so skip is 1. E2 82 and F0 9F 98 are good as far as they go, so their runs are 2 and 3.
const utf8_case utf8_cases[] = {
    {"ASCII", "a", 1, 0},
    {"two bytes", "\xc3\xa9", 2, 0},
    {"three bytes", "\xe2\x82\xac", 3, 0},
    {"four bytes", "\xf0\x9f\x98\x80", 4, 0},
    {"highest character", "\xf4\x8f\xbf\xbf", 4, 0},
    {"lone continuation byte", "\x80", 0, 1},
    {"overlong two bytes", "\xc1\xbf", 0, 1},
    {"overlong three bytes", "\xe0\x9f\xbf", 0, 1},
    {"overlong four bytes", "\xf0\x8f\xbf\xbf", 0, 1},
    {"surrogate", "\xed\xa0\x80", 0, 1},
    {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 1},
    {"no lead above F4", "\xf5\x80\x80\x80", 0, 1},
    {"cut after two of three", "\xe2\x82", 0, 2},
    {"cut by a letter",
     "\xf0\x9f\x98"
     "a",
     0, 3},
};

class Utf8Reader : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8Reader, FindsTheCharacterOrTheInvalidRunAtTheStart) {
    const utf8_case& c = GetParam();
    std::size_t skip = 0;
    EXPECT_EQ(console::utf8_character(c.bytes, 0, &skip), c.length);
    if (c.length == 0) {
        EXPECT_EQ(skip, c.skip);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Reader, ::testing::ValuesIn(utf8_cases),
                         support::named_by_what{});

TEST(Utf8Reader, LeadBytesAnnounceTheLengthTheReaderTakes) {
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const auto lead = static_cast<unsigned char>(byte);
        const std::size_t announced = console::utf8_announced_length(lead);
        // The smallest character of each length follows its lead byte.
        std::string bytes(1, static_cast<char>(lead));
        // Continuation bytes are 0x80 except after E0 and F0, where a second byte that low would
        // be overlong: E0 gets A0 A0, F0 gets 90 90 90.
        bytes.append(announced - 1, static_cast<char>(0x80 | (lead == 0xe0   ? 0x20
                                                              : lead == 0xf0 ? 0x10
                                                                             : 0)));
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(bytes, 0, &skip);
        // A byte from 0x80 up that announces 1 starts no character, so the reader must give 0:
        // 0x41 gives 1, 0xc3 gives 2, 0x80 gives 0.
        EXPECT_EQ(length, announced > 1 || byte < 0x80 ? announced : 0) << "lead " << byte;
    }
}

struct cut_case {
    const char* what;
    std::string text;
    std::size_t limit;
    std::size_t kept;
};

// Limits and results count bytes. A cut at 4 in "abc\xc3\xa9" would part C3 from A9, so 3 are
// kept. In "ab\xe2\x28\xa1" no character begins at E2, so the cut stays at 3.
const cut_case cut_cases[] = {
    {"short enough", "Ann", 19, 3},
    {"ASCII cut at the limit", "abcdef", 4, 4},
    {"two-byte letter across the limit", "abc\xc3\xa9", 4, 3},
    {"two-byte letter ending at the limit", "ab\xc3\xa9x", 4, 4},
    {"four-byte character across the limit", "a\xf0\x9f\x98\x80", 3, 1},
    {"invalid bytes are cut where they lie", "ab\xe2\x28\xa1", 3, 3},
    {"continuation bytes alone are cut where they lie", "\x80\x80\x80\x80\x80", 3, 3},
};

class NameCut : public ::testing::TestWithParam<cut_case> {};

TEST_P(NameCut, KeepsNoPartOfACharacter) {
    const cut_case& c = GetParam();
    EXPECT_EQ(console::cut_length(c.text, c.limit), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameCut, ::testing::ValuesIn(cut_cases), support::named_by_what{});

}  // namespace
