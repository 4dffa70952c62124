/*
 * Checks how console::input splits a byte stream into whole numbers, decimals, words and lines.
 * The table tests feed each row's bytes through a descriptor of its own, make one read, and
 * compare its result with the row; the number tables then read a line as well, to see exactly what
 * the first read left pending. An accepted number or word leaves what follows it in place, while a
 * refused number takes the rest of its line with it. Further tests cover reads that cross a buffer
 * boundary, stopping, discarding, wiping, and the callback that runs ahead of reads.
 */
#include "console/input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fixtures.hpp"

namespace {

using console::input;
using console::read_result;

// An input over the given bytes; the descriptor closes with it.
struct fed_input {
    // Members are initialised in the order they are declared, so fd has to stay above in; the
    // other way round, in would be built on a descriptor that is not yet set.
    explicit fed_input(const std::string& bytes) : fd(test::input_fd(bytes)), in(fd) {}
    ~fed_input() { ::close(fd); }
    int fd;
    input in;

    // Gives the next line as text, at most 63 bytes because the buffer also holds the terminator.
    // Any result but ok becomes "<ended>", which keeps the end of input apart from an empty line,
    // returned as "".
    std::string line() {
        char buf[64];
        std::size_t length = 0;
        if (in.read_line(buf, length) != read_result::ok) return "<ended>";
        return buf;
    }
};

// One answer and what becomes of it. The value counts only when the result is ok, and rest is
// compared with fed_input::line, so "" there means that just the line end was still pending.
struct number_case {
    const char* typed;
    read_result result;
    std::int32_t value;
    const char* rest;  // what a line read finds next
};

// An accepted word leaves everything behind it, the blank included: "1 5" gives 1 and leaves " 5".
// A refused word costs its whole line, so the next line read finds "next". Blanks and empty lines
// ahead of the word are skipped. CR and vertical tab do not separate words inside a line, which is
// why "12\r5" and "12\v" are refused. Values outside 32 bits are refused and not clamped:
// 2147483647 passes, 2147483648 does not.
TEST(NumberRead, TakesAWholeFirstWordAsTheNumber) {
    const number_case cases[] = {
        {"42\n", read_result::ok, 42, ""},
        {"  \n\n -17 apples\n", read_result::ok, -17, " apples"},
        {"1 5\n", read_result::ok, 1, " 5"},
        {"120\t7\n", read_result::ok, 120, "\t7"},
        {"007\n", read_result::ok, 7, ""},
        {"+8\n", read_result::ok, 8, ""},
        {"2147483647\n", read_result::ok, 2147483647, ""},
        {"-2147483648\n", read_result::ok, -2147483648, ""},
        // One CR before the line end belongs to the line end.
        {"12\r\nnext\n", read_result::ok, 12, ""},
        // A first word that is not wholly a number: that line is dropped.
        {"abc\nnext\n", read_result::not_a_number, 0, "next"},
        {"+8x\nnext\n", read_result::not_a_number, 0, "next"},
        {"12O\nnext\n", read_result::not_a_number, 0, "next"},
        {"12,5\nnext\n", read_result::not_a_number, 0, "next"},
        {"12kWh 3\nnext\n", read_result::not_a_number, 0, "next"},
        {"1-\nnext\n", read_result::not_a_number, 0, "next"},
        {"2x\nnext\n", read_result::not_a_number, 0, "next"},
        {"0x1A\nnext\n", read_result::not_a_number, 0, "next"},
        {"1.0\nnext\n", read_result::not_a_number, 0, "next"},
        {"+-1\nnext\n", read_result::not_a_number, 0, "next"},
        {"12\r5\nnext\n", read_result::not_a_number, 0, "next"},
        {"12\v\nnext\n", read_result::not_a_number, 0, "next"},
        {"-\nnext\n", read_result::not_a_number, 0, "next"},
        {"2147483648\nnext\n", read_result::not_a_number, 0, "next"},
        {"-2147483649 9\nnext\n", read_result::not_a_number, 0, "next"},
        {"123456789012345678901234567890\nnext\n", read_result::not_a_number, 0, "next"},
        {"", read_result::ended, 0, "<ended>"},
        {" \n \n", read_result::ended, 0, "<ended>"},
        // The input ends before the refused answer's line does.
        {"abc", read_result::ended, 0, "<ended>"},
        {"abc 9", read_result::ended, 0, "<ended>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fed_input f(c.typed);
        std::int32_t value = 0;
        EXPECT_EQ(f.in.read_number(value), c.result);
        // The zeros in the refused rows are fillers; nothing here fixes what value holds after a
        // refusal.
        if (c.result == read_result::ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(f.line(), c.rest);
    }
}

// The "x" has no line end, so dropping its line runs into the end of input and the answer is
// ended, not not_a_number. Asking again must give the same result.
TEST(NumberRead, EndedInputStaysEnded) {
    fed_input f("x");
    std::int32_t value = 0;
    EXPECT_EQ(f.in.read_number(value), read_result::ended);
    EXPECT_TRUE(f.in.ended());
    EXPECT_EQ(f.in.read_number(value), read_result::ended);
}

// 200000 digits span more than three reads of 64 KiB. The refusal must drop all of them up to the
// line end; if it dropped only what was buffered, the second read would meet leftover nines and
// not 12.
TEST(NumberRead, VeryLongDigitStringIsConsumedWhole) {
    fed_input f(std::string(200000, '9') + "\n12\n");
    std::int32_t value = 0;
    EXPECT_EQ(f.in.read_number(value), read_result::not_a_number);
    EXPECT_EQ(f.in.read_number(value), read_result::ok);
    EXPECT_EQ(value, 12);
}

// Like number_case, but value is a float literal that the read must match exactly.
struct real_case {
    const char* typed;
    read_result result;
    float value;
    const char* rest;
};

// The point needs a digit on at least one side, so ".5" and "5." pass and "." does not; an
// exponent needs digits of its own, so "3e" and "3e+" are refused. Hexadecimal, infinity and NaN
// spellings are refused too, although the C library's strtof would take them.
TEST(RealRead, TakesAWholeFirstWordAsADecimalNumber) {
    const real_case cases[] = {
        {"7.3\n", read_result::ok, 7.3f, ""},
        {"2.5\n", read_result::ok, 2.5f, ""},
        {" -0.25 kg\n", read_result::ok, -0.25f, " kg"},
        {"5\n", read_result::ok, 5.0f, ""},
        {"+5.75\r\n", read_result::ok, 5.75f, ""},
        {".5\n", read_result::ok, 0.5f, ""},
        {"5.\n", read_result::ok, 5.0f, ""},
        {"1e3\n", read_result::ok, 1000.0f, ""},
        {"1.5E-2\n", read_result::ok, 0.015f, ""},
        {"2e+1\tx\n", read_result::ok, 20.0f, "\tx"},
        {"-.5e1\n", read_result::ok, -5.0f, ""},
        // A first word that is not wholly a decimal number.
        {"5,75\nnext\n", read_result::not_a_number, 0, "next"},
        {" -0.25kg\nnext\n", read_result::not_a_number, 0, "next"},
        {"3e\nnext\n", read_result::not_a_number, 0, "next"},
        {"3e+\nnext\n", read_result::not_a_number, 0, "next"},
        {"1e1.5\nnext\n", read_result::not_a_number, 0, "next"},
        {"3.5.1\nnext\n", read_result::not_a_number, 0, "next"},
        {"0x1A\nnext\n", read_result::not_a_number, 0, "next"},
        {"0x1p3\nnext\n", read_result::not_a_number, 0, "next"},
        {"12kWh\nnext\n", read_result::not_a_number, 0, "next"},
        {"abc 9\nnext\n", read_result::not_a_number, 0, "next"},
        {"abc\nnext\n", read_result::not_a_number, 0, "next"},
        {".\nnext\n", read_result::not_a_number, 0, "next"},
        {"+\nnext\n", read_result::not_a_number, 0, "next"},
        {"e5\nnext\n", read_result::not_a_number, 0, "next"},
        {"inf\nnext\n", read_result::not_a_number, 0, "next"},
        {"infinity\nnext\n", read_result::not_a_number, 0, "next"},
        {"nan\nnext\n", read_result::not_a_number, 0, "next"},
        {"NAN(1)\nnext\n", read_result::not_a_number, 0, "next"},
        // Beyond the single-precision range is not finite there.
        {"1e39\nnext\n", read_result::not_a_number, 0, "next"},
        {"", read_result::ended, 0, "<ended>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fed_input f(c.typed);
        // No accepted row expects -1, so a read that says ok without storing a value is caught.
        float value = -1;
        EXPECT_EQ(f.in.read_real(value), c.result);
        if (c.result == read_result::ok) {
            // EXPECT_EQ compares floats exactly, without a tolerance, so 1.5E-2 has to give the
            // very float that 0.015f is.
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(f.line(), c.rest);
    }
}

// A refused answer and the part of its first word that is kept for showing back to the user.
struct refusal_case {
    const char* typed;
    std::string_view word;
    bool whole;  // the word kept is all of it
};

// The limit is 19 bytes, not characters: the letters a to s fit exactly and count as whole, and
// one more letter makes whole false. Nine two-byte letters take 18 bytes and a tenth would need
// bytes 19 and 20, so the cut falls back to 18.
TEST(RefusedWord, IsTheFirstWordKeptToNineteenBytesAtAWholeCharacter) {
    const refusal_case cases[] = {
        {"abc 9\n", "abc", true},
        {"12O\r\n", "12O", true},
        {"\n\n  5,75\tx\n", "5,75", true},
        {"abcdefghijklmnopqrs\n", "abcdefghijklmnopqrs", true},
        {"abcdefghijklmnopqrst\n", "abcdefghijklmnopqrs", false},
        {"abcdefghijklmnopqrstuvwxyz\n", "abcdefghijklmnopqrs", false},
        // Twelve two-byte letters: the tenth would be split, so nine stay.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\n",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},
        // Ten of them, 20 bytes: the cut moves back before the tenth.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both number reads must keep the refused word by the same rule. Each gets a fresh input,
        // since the first refusal has already consumed the line.
        for (bool real : {false, true}) {
            fed_input f(c.typed);
            std::int32_t n = 0;
            float r = 0;
            EXPECT_EQ(real ? f.in.read_real(r) : f.in.read_number(n), read_result::not_a_number);
            EXPECT_EQ(f.in.refused_word(), c.word);
            EXPECT_EQ(f.in.refused_word_whole(), c.whole);
        }
    }
}

// Three complete lines are still unread when stop is called, so the ended results below come from
// the stop and not from the data running out.
TEST(Stop, EveryLaterReadSaysTheInputEnded) {
    fed_input f("abc\n5\nname\nword\n");
    std::int32_t n = 0;
    ASSERT_EQ(f.in.read_number(n), read_result::not_a_number);
    // A refusal alone does not stop the input; it takes the call to stop.
    EXPECT_FALSE(f.in.stopped());
    f.in.stop();
    EXPECT_TRUE(f.in.stopped());
    EXPECT_TRUE(f.in.ended());
    EXPECT_EQ(f.in.read_number(n), read_result::ended);
    float r = 0;
    EXPECT_EQ(f.in.read_real(r), read_result::ended);
    char buf[20];
    std::size_t length = 0;
    EXPECT_EQ(f.in.read_word(buf, length), read_result::ended);
    EXPECT_EQ(f.line(), "<ended>");
}

TEST(IsTerminal, AFileOrPipeIsNot) {
    fed_input f("1\n");
    EXPECT_FALSE(f.in.is_terminal());
}

// 7.3 has no exact float. The nearest one, 0x40e9999a, is about 7.30000019, and comparing the bits
// shows that the read did not settle on its neighbour just below 7.3.
TEST(RealRead, SevenPointThreeIsTheNearestSinglePrecisionValue) {
    fed_input f("7.3\n");
    float value = 0;
    ASSERT_EQ(f.in.read_real(value), read_result::ok);
    std::uint32_t bits;
    // Copying the bytes is the defined way to see a float's representation; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(bits, 0x40e9999aU);
    // Widened, it is not 7.3 in double precision: the total is formed from this.
    EXPECT_EQ(static_cast<double>(value) * 100, 730.0000190734863);
}

// 5000 threes differ from one third by far less than the spacing of floats, so the result must be
// the float nearest to one third. Cutting the digits short at a fixed length or adding up rounding
// errors could miss it.
TEST(RealRead, LongDigitStringRoundsCorrectly) {
    fed_input f("0." + std::string(5000, '3') + "\n");
    float value = 0;
    ASSERT_EQ(f.in.read_real(value), read_result::ok);
    EXPECT_EQ(value, 1.0f / 3.0f);
}

// The input is read 64 KiB at a time. An answer is the same wherever a
// read ends within it: in its exponent, right after the CR before its line
// end (the buffer is then full, its rest moved to the front), or at the
// line end itself.
TEST(RealRead, AnAnswerAcrossTheEndOfAReadIsTheSame) {
    // Must equal the size of one read of the input; with another value the splits below would no
    // longer fall inside the answer.
    constexpr std::size_t block = 64 * 1024;
    struct {
        const char* typed;
        float real;
        std::int32_t number;  // when the word is one
        bool is_number;
    } answers[] = {
        {"1.5e+3\r\n", 1500.0f, 0, false},
        {"-2.25E-2\r\n", -0.0225f, 0, false},
        {"-12\r\n", -12.0f, -12, true},
    };
    for (const auto& a : answers) {
        const std::string typed = a.typed;
        // The first line with its line end takes block - split bytes, so the first read ends after
        // split bytes of the answer. For "-12\r\n" and split 4, that is 65531 x's and a line end,
        // 65532 bytes, and then "-12\r" fills the block. Starting at 1 and stopping before the
        // full size leaves at least one byte of the answer on each side.
        for (std::size_t split = 1; split < typed.size(); ++split) {
            SCOPED_TRACE(typed + " read up to byte " + std::to_string(split));
            // A first line that takes the rest of the first read.
            const std::string first = std::string(block - split - 1, 'x') + "\n";
            for (bool real : {true, false}) {
                // "1.5e+3" and "-2.25E-2" are not whole numbers, so read_number would refuse them;
                // only "-12" goes through both reads.
                if (!real && !a.is_number) continue;
                fed_input f(first + typed + "next\n");
                // Only 63 of the x's fit the helper's buffer, but the line is consumed to its end,
                // which puts the next read at the start of the answer.
                EXPECT_EQ(f.line(), std::string(63, 'x'));
                float r = 0;
                std::int32_t n = 0;
                ASSERT_EQ(real ? f.in.read_real(r) : f.in.read_number(n), read_result::ok);
                if (real) {
                    EXPECT_EQ(r, a.real);
                } else {
                    EXPECT_EQ(n, a.number);
                }
                // The CR and line end behind the number are still pending and read as one empty
                // line. Together with "next" and the end of input, this shows that no byte was
                // lost or seen twice at the boundary.
                EXPECT_EQ(f.line(), "");
                EXPECT_EQ(f.line(), "next");
                EXPECT_EQ(f.line(), "<ended>");
            }
        }
    }
}

// Blanks and line ends ahead of a word are skipped, but nothing behind it is taken. After "bob"
// the line end is therefore still pending, and the line read returns "" before the input ends.
TEST(WordRead, TakesOneWordAndLeavesTheBlankPending) {
    fed_input f("  \n alice bob\n");
    char word[20];
    std::size_t length = 0;
    ASSERT_EQ(f.in.read_word(word, length), read_result::ok);
    EXPECT_STREQ(word, "alice");
    EXPECT_EQ(length, 5u);
    ASSERT_EQ(f.in.read_word(word, length), read_result::ok);
    EXPECT_STREQ(word, "bob");
    EXPECT_EQ(f.line(), "");
    EXPECT_EQ(f.in.read_word(word, length), read_result::ended);
}

TEST(WordRead, LongWordIsReadWholeAndKeepsNineteen) {
    fed_input f("abcdefghijklmnopqrstuvwxyz next\n");
    char word[20];
    std::size_t length = 0;
    ASSERT_EQ(f.in.read_word(word, length), read_result::ok);
    // For a word, length is that of the word as typed, 26, even though the buffer of 20 holds 19
    // letters and the terminator. A caller can tell from it that the word was cut.
    EXPECT_EQ(length, 26u);
    EXPECT_STREQ(word, "abcdefghijklmnopqrs");
    ASSERT_EQ(f.in.read_word(word, length), read_result::ok);
    EXPECT_STREQ(word, "next");
}

TEST(LineRead, KeepsNineteenCharactersAndDropsTheRest) {
    fed_input f("Mary Ann Smith\n\nA very long name indeed, too long\nlast");
    char buf[20];
    std::size_t length = 0;
    ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
    EXPECT_STREQ(buf, "Mary Ann Smith");
    ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
    EXPECT_STREQ(buf, "A very long name in");
    // Unlike read_word, read_line reports the bytes it kept: 19, where 33 were typed.
    EXPECT_EQ(length, 19u);
    // A last line without a line end is still a line.
    ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(f.in.read_line(buf, length), read_result::ended);
}

struct line_case {
    const char* typed;
    std::string_view kept;
};

// Just one CR goes with the line end, so "Ann\rLee\r\r\n" keeps its first two. A valid UTF-8
// character that would cross the 19-byte limit is dropped entirely: 17 letters and a three-byte
// character make 20 bytes, so 17 remain. Bytes that form no valid character are cut at 19 like any
// others.
TEST(LineRead, DropsOneCrBeforeTheLineEndAndCutsAtAWholeCharacter) {
    const line_case cases[] = {
        {"Ann Lee\r\n", "Ann Lee"},
        {"\r\n", ""},
        {"Ann\rLee\r\r\n", "Ann\rLee\r"},
        {"Ann\r", "Ann\r"},  // the end of input is no line end
        {"Maximilian Oberhube\r\n", "Maximilian Oberhube"},
        {"Maximilian Oberhuber\r\n", "Maximilian Oberhube"},
        // The 19th byte starts or is inside a two-, three- or four-byte character.
        {"Zo\xc3\xa9 \xc5\x81ukasiewicz-\xc5\xbb"
         "ak\n",
         "Zo\xc3\xa9 \xc5\x81ukasiewicz-"},
        {"abcdefghijklmnopq\xe2\x82\xac\n", "abcdefghijklmnopq"},
        {"abcdefghijklmnopqr\xe2\x82\xac\n", "abcdefghijklmnopqr"},
        {"abcdefghijklmnop\xf0\x9f\x8c\xb9\n", "abcdefghijklmnop"},
        {"abcdefghijklmnopq\xf0\x9f\x8c\xb9\r\n", "abcdefghijklmnopq"},
        {"abcdefghijklmnopqr\xf0\x9f\x8c\xb9\n", "abcdefghijklmnopqr"},
        // A character that ends at the 19th byte stays whole.
        {"abcdefghijklmno\xf0\x9f\x8c\xb9xyz\n", "abcdefghijklmno\xf0\x9f\x8c\xb9"},
        {"abcdefghijklmnopq\xc3\xa9xyz\n", "abcdefghijklmnopq\xc3\xa9"},
        // Latin-1, a sequence the line does not complete, invalid forms: 19 bytes.
        {"Andr\xe9 Lef\xe8vre-Gon\xe7"
         "alves\n",
         "Andr\xe9 Lef\xe8vre-Gon\xe7"
         "a"},
        {"abcdefghijklmnopqr\xe2\x82\n", "abcdefghijklmnopqr\xe2"},
        {"abcdefghijklmnopqr\xe2\x82", "abcdefghijklmnopqr\xe2"},
        {"abcdefghijklmnopqr\xc0\x80\n", "abcdefghijklmnopqr\xc0"},
        {"abcdefghijklmnopqr\xed\xa0\x80\n", "abcdefghijklmnopqr\xed"},
        {"abcdefghijklmnopqr\xf4\x90\x80\x80\n", "abcdefghijklmnopqr\xf4"},
        {"abcdefghijklmnopqr\xa9\xa9\xa9\n", "abcdefghijklmnopqr\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fed_input f(c.typed);
        char buf[20];
        std::size_t length = 0;
        ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
        // Comparing through length checks the count and the text together; the next check makes
        // sure that the terminator stands right at that count.
        EXPECT_EQ(std::string_view(buf, length), c.kept);
        EXPECT_EQ(buf[length], '\0');
    }
}

// The two-byte character would take bytes 19 and 20, so only the 18 letters stay. The line is
// 100020 bytes long, so its end arrives in a later read than its start, and the cut must still
// come out right.
TEST(LineRead, ALineLongerThanTheBufferIsCutAtAWholeCharacter) {
    fed_input f(std::string(18, 'a') + "\xc3\xa9" + std::string(100000, 'b') + "\nnext\n");
    char buf[20];
    std::size_t length = 0;
    ASSERT_EQ(f.in.read_line(buf, length), read_result::ok);
    EXPECT_EQ(std::string_view(buf, length), std::string(18, 'a'));
    EXPECT_EQ(f.line(), "next");
}

TEST(Discard, AtALineStartDoesNothing) {
    fed_input f("first\nsecond\n");
    EXPECT_EQ(f.line(), "first");
    f.in.discard_pending();  // right after a line read: nothing pending
    EXPECT_EQ(f.line(), "second");
}

TEST(Discard, BeforeAnyReadDoesNothing) {
    fed_input f("first\n");
    f.in.discard_pending();
    EXPECT_EQ(f.line(), "first");
}

TEST(Discard, MidLineDropsTheRestOfThatLineOnly) {
    fed_input f("1 Ann\nBob\nCarol\n");
    std::int32_t n = 0;
    ASSERT_EQ(f.in.read_number(n), read_result::ok);
    // " Ann" and its line end are pending after the number, and this call drops both.
    f.in.discard_pending();
    f.in.discard_pending();  // a second discard must not eat "Bob"
    EXPECT_EQ(f.line(), "Bob");
    EXPECT_EQ(f.line(), "Carol");
}

TEST(Discard, NeverWaitsWhenNothingIsPending) {
    // A pipe whose writer stays open: a discard that read would block here.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "name\n", 5), 5);
    {
        input in(fds[0]);
        char buf[20];
        std::size_t length = 0;
        ASSERT_EQ(in.read_line(buf, length), read_result::ok);
        in.discard_pending();
        // The discard must not have looked for more input, so the end cannot have been noticed.
        EXPECT_FALSE(in.ended());
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// "hunter2" has been consumed and " rest" has not. A wipe that reached past the read position
// would damage the line read afterwards.
TEST(WipeConsumed, KeepsWhatIsStillPending) {
    fed_input f("hunter2 rest\n");
    char word[20];
    std::size_t length = 0;
    ASSERT_EQ(f.in.read_word(word, length), read_result::ok);
    f.in.wipe_consumed();
    // What was not consumed is still there to read.
    EXPECT_EQ(f.line(), " rest");
}

TEST(BeforeWait, RunsBeforeEveryRead) {
    static int calls = 0;
    // The static outlives a single run of the test, so it is reset for repeated runs in one
    // process.
    calls = 0;
    fed_input f("");
    // A second input over the descriptor that f owns; f.in never reads here and so takes nothing
    // away. The lambda captures nothing and can reach calls only because that is static.
    input in(f.fd, [] {
        ++calls;
        return true;
    });
    std::int32_t n;
    EXPECT_EQ(in.read_number(n), read_result::ended);
    EXPECT_GE(calls, 1);
}

}  // namespace

namespace {

// Kept at namespace scope because the callback is a plain function and has no other way to report
// its count.
int answers_announced = 0;
bool count_announcement() {
    ++answers_announced;
    return true;
}

// Answers piped in at once are all in the buffer after the first read; the
// texts written before each of them must still go out first.
TEST(BeforeAnswer, RunsBeforeEveryReadAlsoWhenTheAnswerIsBuffered) {
    int fd = test::input_fd("1 2.5 word\nline\n");
    input in(fd, count_announcement);
    // Reset after the input is built, so that only calls made by the reads are counted.
    answers_announced = 0;
    std::int32_t number = 0;
    float real = 0;
    char buf[20];
    std::size_t length = 0;
    ASSERT_EQ(in.read_number(number), read_result::ok);
    // The first read also has to fetch the bytes and may run the callback more than once, so its
    // count serves as the base. From there each read must add exactly one.
    int after_first = answers_announced;
    EXPECT_GE(after_first, 1);
    ASSERT_EQ(in.read_real(real), read_result::ok);
    EXPECT_EQ(answers_announced, after_first + 1);
    ASSERT_EQ(in.read_word(buf, length), read_result::ok);
    EXPECT_EQ(answers_announced, after_first + 2);
    // Drops the line end left after "word"; otherwise the line read would return an empty line. It
    // is not a read for an answer, so the count below rises by one and not by two.
    in.discard_pending();
    ASSERT_EQ(in.read_line(buf, length), read_result::ok);
    EXPECT_EQ(answers_announced, after_first + 3);
    EXPECT_STREQ(buf, "line");
    ::close(fd);
}

}  // namespace
