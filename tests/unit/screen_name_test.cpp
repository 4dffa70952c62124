/*
 * Checks how names are made fit for the screen: control characters become question marks and other
 * bytes stay. One table of stored and expected texts feeds both tests, the first for the returned
 * text and the control check, the second for appending.
 */
#include "console/screen_name.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"

namespace {

using namespace std::string_literals;

struct masking_case {
    const char* what;
    std::string stored;
    std::string shown;
};

// Some literals are split because a hex escape takes every hex digit that follows: "\x9b1m" would
// read 9b1 as one number. C2 80 to C2 9F are two bytes but give one "?".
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
    // A row needs no flag of its own: a control is present exactly when masking changes the text.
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

}  // namespace
