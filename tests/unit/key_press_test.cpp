/*
 * Checks how many of the bytes waiting on a terminal belong to one key press. A helper repeats the
 * waiting loop on a string, asking console::key_goes_on after each byte whether the key needs
 * another. The cases put a further answer behind many of the keys, which must be left for the next
 * read.
 */
#include "console/key_press.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"

namespace {

struct key_case {
    const char* what;
    std::string typed;      // the bytes waiting on the terminal
    std::size_t key_bytes;  // how many of them are the one key
};

// The wait reads byte by byte while key_goes_on says so.
std::size_t key_length(const std::string& typed) {
    // The first byte always belongs to the key, so typed must not be empty. For "\x1b[A5" the
    // lengths 1 and 2 go on and 3 does not, which leaves the 5 unread.
    std::size_t length = 1;
    while (length < typed.size() && console::key_goes_on(typed.substr(0, length))) ++length;
    return length;
}

const key_case key_cases[] = {
    {"a letter, then an answer typed ahead", "x5\n", 1},
    {"a line end alone", "\n5\n", 1},
    {"an arrow key", "\x1b[A5", 3},
    {"a function key with parameters", "\x1b[15~5", 5},
    {"a cursor key with a modifier", "\x1b[1;5C5", 6},
    {"a keypad key", "\x1bOP5", 3},
    {"Alt with a letter", "\x1bx5", 2},
    {"escape alone", "\x1b", 1},
    {"a two-byte letter",
     "\xc3\xa9"
     "5",
     2},
    {"a three-byte letter",
     "\xe2\x82\xac"
     "5",
     3},
    {"a four-byte letter",
     "\xf0\x9f\x98\x80"
     "5",
     4},
    {"a lead byte without its continuation",
     "\xe2"
     "5\n",
     2},
    {"a stray continuation byte",
     "\x80"
     "5",
     1},
    {"an escape sequence that never ends stops at the limit", "\x1b[" + std::string(40, '1'), 16},
};

class KeyPress : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyPress, TakesTheWholeKeyAndNothingAfterIt) {
    const key_case& c = GetParam();
    EXPECT_EQ(key_length(c.typed), c.key_bytes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPress, ::testing::ValuesIn(key_cases), support::named_by_what{});

}  // namespace
