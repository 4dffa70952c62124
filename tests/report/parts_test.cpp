// The parts of tessarin-report that are pure functions or small tables,
// each against a plain model: number texts against printf, amounts rounded
// against their rounded texts, names in any case, JSON strings
// against nlohmann-json, the name look against what a screen shows,
// the tallies and the customer table against counting by hand; and the
// record reader that stops at a noted size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "console/screen_name.hpp"
#include "report/check/customer_table.hpp"
#include "report/check/name_check.hpp"
#include "report/check/number_tally.hpp"
#include "report/formats/json_text.hpp"
#include "report/formats/number_text.hpp"
#include "report/name_match.hpp"
#include "report_runs.hpp"
#include "storage/record_scan.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"

namespace {

// The model for put_fixed6: what the C library prints for %f. snprintf never writes past the size
// given and ends the text with a zero byte, which the returned string is built from.
std::string printf_fixed6(double value) {
    char text[report::number_text_room + 16];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// put_fixed6 writes into the buffer and returns the end of what it wrote, so the string is built
// from the two pointers and no zero byte is needed. The room is the constant the program's own
// header gives, without the spare bytes of the model above.
std::string fixed6(double value) {
    char text[report::number_text_room];
    return {text, report::put_fixed6(text, value)};
}

// Compares whole texts, so the sign of -0.0 and the sign printf gives a NaN count as much as the
// digits do.
TEST(NumberText, IsWhatPrintfWritesForChosenValues) {
    const double values[] = {
        0.0, -0.0, 1.0, 0.5, 2.25, 5.5 * 120, 0.0078125, 0.0000005, 0.0000015, 1e-7, 0.1f, 1.0f / 3,
        123456.789f, 3.0e38f, static_cast<double>(3.4028235e38f) * 2147483647, -2.5f * 7,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<float>::denorm_min(),
        // Where exact integer work gives way to the
        // general way: 44 and 45 bits of fraction, an
        // integer part of 64 bits and of 65.
        std::ldexp(3.0, -44), std::ldexp(3.0, -45), 1.0 + std::ldexp(1.0, -44),
        1.0 + std::ldexp(1.0, -45), std::ldexp(0x1FFFFFFFFFFFFFp0, 11), std::ldexp(1.0, 63),
        std::ldexp(1.0, 64), -std::ldexp(0x1FFFFFFFFFFFFFp0, 11),
        // Rounding that carries into the integer part,
        // and ties at the seventh decimal either way.
        0.9999995, 0.99999999, -0.99999999, 999999.9999999, 0.0000025, 0.0000035,
        std::ldexp(1.0, -21), std::ldexp(3.0, -21), -std::ldexp(5.0, -21), -0.0000001, -1e-300,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()};
    // A failure shows the value in hexadecimal floating point, which is exact; a decimal print
    // could hide the very bit that decides a tie.
    for (double v : values) EXPECT_EQ(fixed6(v), printf_fixed6(v)) << std::hexfloat << v;
}

// The seed is fixed, so a failure comes back on the next run with the same values.
TEST(NumberText, IsWhatPrintfWritesForAnyMantissaAtEveryScale) {
    std::mt19937_64 random(20261225);
    for (int i = 0; i < 300000; ++i) {
        // Up to 53 significant bits, from 2^-60 to 2^80: both sides of each
        // bound of the exact integer work, short mantissas as prices have.
        const int bits = 1 + static_cast<int>(random() % 53);
        // Keeps the top bits of the draw and sets the lowest one, so the mantissa is odd and its
        // last bit really counts. The shift stays within 11 to 63, because bits is 1 to 53; a
        // shift by 64 would be undefined. With bits 1 the mantissa is 1.
        const std::uint64_t mantissa = (random() >> (64 - bits)) | 1;
        // The mantissa is below 2^bits, so taking bits off again sets the size of the value
        // whatever the length of its mantissa. With bits 3 and a draw of 100 the exponent is 37,
        // and a mantissa of 5 gives 5 * 2^37, just under 2^40.
        const int exponent = static_cast<int>(random() % 141) - 60 - bits;
        // Both steps are exact: 53 bits fit the significand of a double, and these exponents are
        // far from its limits.
        double v = std::ldexp(static_cast<double>(mantissa), exponent);
        if (random() % 2 == 0) v = -v;
        ASSERT_EQ(fixed6(v), printf_fixed6(v)) << std::hexfloat << v;
    }
}

TEST(NumberText, IsWhatPrintfWritesForAnyFloatAndTotal) {
    std::mt19937 random(20261222);
    for (int i = 0; i < 200000; ++i) {
        // Any 32 bits are taken as a float, so infinities, NaNs of either sign and subnormals come
        // up beside ordinary prices.
        const float price = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // The conversion wraps, so half of the draws are negative unit counts.
        const auto units = static_cast<std::int32_t>(random());
        ASSERT_EQ(fixed6(price), printf_fixed6(price)) << std::hexfloat << price;
        // A float has 24 significant bits and the units up to 31 more, so the product may be
        // rounded to the 53 of a double. That does no harm here: both texts are made from the same
        // rounded total.
        const double total = static_cast<double>(price) * units;
        ASSERT_EQ(fixed6(total), printf_fixed6(total)) << std::hexfloat << total;
        // Ties at the sixth digit: a multiple of 2^-7 has seven decimals.
        const double tie = static_cast<double>(random() % 100000) / 128.0;
        // An exact tie goes to the even digit: 1/128 is 0.0078125 and gives 0.007812, while 3/128
        // is 0.0234375 and gives 0.023438. Rounding every half up would pass the second and miss
        // the first.
        ASSERT_EQ(fixed6(tie), printf_fixed6(tie)) << tie;
    }
}

// A value's amount as the summary adds it, written back: "beyond" where
// 128 bits of millionths hold none.
std::string millionths_text(double value) {
    report::millionths amount = 0;
    // The conversion refuses a value by returning false, and the amount is then not looked at. The
    // word returned is the one printf_amount uses, so a refusal is compared like any other result.
    if (!report::to_millionths(value, amount)) return "beyond";
    char text[report::number_text_room];
    return {text, report::put_millionths(text, amount)};
}

// printf's text, but for the sign of a zero, which a sum has not; "beyond"
// for what is not finite or reaches 2^107 (its millionths pass 2^127).
std::string printf_amount(double value) {
    // The finite check has to stand beside the size check, since a NaN compares false with any
    // bound and would pass as small. The bound itself is beyond: 2^107 is refused, and the largest
    // double below it is still an amount.
    if (!std::isfinite(value) || std::fabs(value) >= std::ldexp(1.0, 107)) return "beyond";
    std::string text = printf_fixed6(value);
    // Not only -0.0 ends here: a tiny negative value such as -1e-300 also prints as -0.000000,
    // while as a whole count of millionths it is plain 0.
    return text == "-0.000000" ? "0.000000" : text;
}

// Holds the conversion to integer millionths to the same rounding as printf's six decimals, on
// both sides of 2^107 and at ties, for values of either sign.
TEST(Millionths, AreWhatPrintfShowsForChosenValues) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.5,
                             -2.25,
                             0.1f,
                             0.0000005,
                             0.0000015,
                             0.0000025,
                             -0.0000005,
                             -0.0000015,
                             0.9999995,
                             -0.9999995,
                             999999.9999995,
                             -1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1.0 + std::ldexp(1.0, -52),
                             std::ldexp(1.0, -80),
                             std::ldexp(3.0, -22),
                             std::ldexp(1.0, 64),
                             std::ldexp(0x1FFFFFFFFFFFFFp0, 107 - 53),
                             -std::ldexp(0x1FFFFFFFFFFFFFp0, 107 - 53),
                             std::ldexp(1.0, 107),
                             static_cast<double>(3.4028235e38f) * 2147483647,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) EXPECT_EQ(millionths_text(v), printf_amount(v)) << std::hexfloat << v;
}

TEST(Millionths, AreWhatPrintfShowsForAnyMantissaAtEveryScaleAndAnyTotal) {
    std::mt19937_64 random(20270101);
    for (int i = 0; i < 200000; ++i) {
        // From 2^-100 to 2^120: both sides of 64 bits and of 2^107.
        const int bits = 1 + static_cast<int>(random() % 53);
        const std::uint64_t mantissa = (random() >> (64 - bits)) | 1;
        // The same scheme as for the number texts, with a wider range: values lie below 2^120 and
        // reach down to about 2^-100, where the amount is 0.
        const int exponent = static_cast<int>(random() % 221) - 100 - bits;
        double v = std::ldexp(static_cast<double>(mantissa), exponent);
        if (random() % 2 == 0) v = -v;
        ASSERT_EQ(millionths_text(v), printf_amount(v)) << std::hexfloat << v;
        const float price = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // The generator gives 64 bits here and the cast keeps the low 32, so units are again of
        // either sign. A price that is infinite times zero units is a NaN, which both sides call
        // beyond.
        const double total = static_cast<double>(price) * static_cast<std::int32_t>(random());
        ASSERT_EQ(millionths_text(total), printf_amount(total)) << std::hexfloat << total;
        // Ties at the sixth digit: a multiple of 2^-7 has seven decimals.
        const double tie = static_cast<double>(random() % 100000) / -128.0;
        // The divisor is negative, so these ties are the negative ones. A draw of 0 gives -0.0,
        // which printf_amount turns into an unsigned zero before the two are compared.
        ASSERT_EQ(millionths_text(tie), printf_amount(tie)) << tie;
    }
}

// Works on amounts directly, since no double holds the values at the ends exactly. The cases step
// over the largest 64-bit number, so a writer that splits the amount into 64-bit pieces is tried
// on both sides of that bound.
TEST(Millionths, AreWrittenWholeToTheEndsOfTheirRange) {
    // One shifted into the sign bit is the lowest amount, and its complement the highest. The
    // lowest is spelled -top - 1 in the cases, because it has no positive counterpart: 2^127 does
    // not fit the type.
    const report::millionths top = ~(static_cast<report::millionths>(1) << 127);  // 2^127 - 1
    const struct {
        report::millionths amount;
        std::string text;
    } cases[] = {
        {0, "0.000000"},
        {-1, "-0.000001"},
        {999999, "0.999999"},
        {-1000000, "-1.000000"},
        {static_cast<report::millionths>(std::numeric_limits<std::uint64_t>::max()),
         "18446744073709.551615"},
        {static_cast<report::millionths>(std::numeric_limits<std::uint64_t>::max()) + 1,
         "18446744073709.551616"},
        {top, "170141183460469231731687303715884.105727"},
        {-top - 1, "-170141183460469231731687303715884.105728"},
    };
    for (const auto& c : cases) {
        char text[report::number_text_room];
        EXPECT_EQ(std::string(text, report::put_millionths(text, c.amount)), c.text);
    }
}

// Rounds in place, as round_fixed6 does. The text is first made two characters longer as spare
// room, and only then are pointers taken, since growing the string could move it.
std::string rounded_text(std::string text, int decimals) {
    text.resize(text.size() + 2);
    // The end passed is that of the original text, without the spare room. For "9.995000" at 2
    // decimals the range is 8 characters of a string of 10, and the end returned leaves the 5 of
    // "10.00".
    char* end = report::round_fixed6(text.data(), text.data() + text.size() - 2, decimals);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

// One text of six decimals, or a text such as inf, with the decimals to keep, from 0 to 6, and the
// text expected.
struct rounding_case {
    std::string text;
    int decimals;
    std::string rounded;
};

// The half is judged on the decimal digits shown, not on the binary value behind them: 1.005 as a
// double lies just below the half, yet its text 1.005000 becomes 1.01. A carry may run through
// every digit and add one, as from 999.999999 to 1000.00000. Texts without digits come back as
// they were.
const rounding_case rounding_cases[] = {
    {"1.005000", 2, "1.01"},
    {"-0.125000", 2, "-0.13"},
    {"2.500000", 0, "3"},
    {"-2.500000", 0, "-3"},
    {"0.125000", 2, "0.13"},
    {"1.004999", 2, "1.00"},
    {"0.499999", 0, "0"},
    {"730.000019", 2, "730.00"},
    {"21.900001", 1, "21.9"},
    {"12.345678", 4, "12.3457"},
    {"12.345678", 5, "12.34568"},
    {"12.345678", 6, "12.345678"},
    {"9.995000", 2, "10.00"},
    {"999.999999", 5, "1000.00000"},
    {"-99.950000", 1, "-100.0"},
    {"-9.500000", 0, "-10"},
    // Rounded to zero, an amount has no sign; unrounded it is as printf's.
    {"-0.004999", 2, "0.00"},
    {"-0.000000", 3, "0.000"},
    {"-0.400000", 0, "0"},
    {"-0.000000", 6, "-0.000000"},
    {"-0.005000", 2, "-0.01"},
    {"inf", 2, "inf"},
    {"-inf", 0, "-inf"},
    {"-nan", 2, "-nan"},
};

TEST(RoundedText, IsTheSixDecimalsRoundedHalfAwayFromZero) {
    for (const rounding_case& c : rounding_cases) {
        EXPECT_EQ(rounded_text(c.text, c.decimals), c.rounded) << c.text << " at " << c.decimals;
    }
}

// The summary rounds the amount, the listings its text: they must agree
// on every value, so that a sum is the sum of the totals listed.
std::string rounded_amount(double value, int decimals) {
    report::millionths amount = 0;
    // Unlike the text, the amount has a limit, so a value past it is answered by a word that no
    // listing shows.
    if (!report::to_millionths(value, amount)) return "beyond";
    char text[report::number_text_room];
    // Two roundings in a row, first to millionths and then to the decimals asked, just as the text
    // goes through six decimals first. 1.0049999996 becomes 1005000 millionths and then 1.01;
    // rounding the value once would give 1.00 and part the sum from the listing.
    return {text, report::put_amount(text, report::round_millionths(amount, decimals), decimals)};
}

// Runs both ways of rounding on each value and compares the texts, so neither needs a table of
// expected results here.
TEST(RoundedAmount, IsTheRoundedTextOfAnyTotalAndOfEveryHalf) {
    std::mt19937 random(20270115);
    for (int i = 0; i < 100000; ++i) {
        // Prices from -1000 to 1000 in steps of a thousandth, held as floats and so mostly not
        // exact, as a price read from a record would be.
        const float price =
            static_cast<float>(static_cast<std::int32_t>(random() % 2000001) - 1000000) / 1000.0f;
        // A float's 24 bits and the 13 of the units fit a double, so this product is exact.
        const double total =
            static_cast<double>(price) * static_cast<std::int32_t>(random() % 5000);
        // Halves at every place: k + 0.5, k + 0.05, ... as their six decimals show them.
        const double half = static_cast<double>(random() % 100000) +
                            5.0 / std::pow(10.0, static_cast<double>(1 + random() % 6));
        for (double v : {total, half, -half}) {
            // From 0 to 6 decimals, 6 being the case where nothing is left to round.
            const int decimals = static_cast<int>(random() % 7);
            // A sum has no negative zero, which printf's six decimals may show.
            std::string text = rounded_text(fixed6(v), decimals);
            // Can match only at 6 decimals: with fewer, the text is shorter and round_fixed6 has
            // already dropped the sign of a zero.
            if (text == "-0.000000") text = "0.000000";
            ASSERT_EQ(rounded_amount(v, decimals), text)
                << std::hexfloat << v << " at " << decimals;
        }
    }
}

// The last two cases sit exactly half a unit inside the range: adding 500000 millionths to top -
// 500000 gives top itself, so whole-unit rounding can add its half without overflow. That amount
// ends in 883.605727, which gives 884 at 0 decimals and 883.6 at 1.
TEST(RoundedAmount, StaysExactToTheEndsOfItsRange) {
    const report::millionths top = ~(static_cast<report::millionths>(1) << 127);
    const struct {
        report::millionths amount;
        int decimals;
        std::string text;
    } cases[] = {
        {1005000, 2, "1.01"},
        {-125000, 2, "-0.13"},
        {2500000, 0, "3"},
        {-4999, 2, "0.00"},
        {-5000, 2, "-0.01"},
        {top - 500000, 0, "170141183460469231731687303715884"},
        {-(top - 500000), 1, "-170141183460469231731687303715883.6"},
    };
    for (const auto& c : cases) {
        char text[report::number_text_room];
        EXPECT_EQ(std::string(
                      text, report::put_amount(text, report::round_millionths(c.amount, c.decimals),
                                               c.decimals)),
                  c.text);
    }
}

// The lowest 32-bit number is among the values because its negation does not fit the type, so a
// writer cannot simply drop the sign and go on in 32 bits.
TEST(NumberText, IntegersAreDecimal) {
    for (std::int32_t v : {0, 7, -1, std::numeric_limits<std::int32_t>::max(),
                           std::numeric_limits<std::int32_t>::min()}) {
        char text[report::number_text_room];
        EXPECT_EQ(std::string(text, report::put_integer(text, v)), std::to_string(v));
    }
}

// One search: the text what names the case in a failure message, and found says whether part must
// be found in name.
struct name_case {
    const char* what;
    std::string name;  // as stored
    std::string part;
    bool found;
};

// Some literals are split in two because a hex escape takes in every hex digit after it: "\xaa"
// followed directly by "ay" would swallow the a. The Latin-1 names are not valid UTF-8, and for
// those the comparison is by bytes, with only ASCII letters matched in either case.
const name_case name_cases[] = {
    {"Zoe by its capitals", "Zo\xc3\xab", "ZO\xc3\x8b", true},
    {"ZOE by its small letters", "ZO\xc3\x8b", "zo\xc3\xab", true},
    {"LUKASZ with a stroke by its small letters", "\xc5\x81UKASZ", "\xc5\x82ukasz", true},
    {"lukasz with a stroke by its capitals", "\xc5\x82ukasz", "\xc5\x81UKASZ", true},
    {"a final sigma as any sigma", "\xce\xa3\xce\x99\xce\xa3", "\xcf\x83\xce\xb9\xcf\x82", true},
    {"the Kelvin sign as k",
     "\xe2\x84\xaa"
     "ay",
     "KAY", true},
    {"the capital sharp s as the sharp s",
     "Stra\xc3\x9f"
     "e",
     "STRA\xe1\xba\x9e", true},
    {"Cherokee in either case", "\xe1\x8e\xa0", "\xea\xad\xb0", true},
    // Simple folding: one character for one, no Turkic rule, no normalisation.
    {"the sharp s is not ss",
     "Stra\xc3\x9f"
     "e",
     "strasse", false},
    {"the dotless i is not i", "K\xc4\xb1r", "KIR", false},
    {"the dotted capital I is not i", "\xc4\xb0zmir", "izmir", false},
    {"a decomposed letter is not the precomposed one", "Zoe\xcc\x88", "zo\xc3\xab", false},
    {"a decomposed letter has its base letter", "Zoe\xcc\x88", "ZOE", true},
    {"a part of a character is no character", "Zo\xc3\xab", "\xc3", false},
    {"a Latin-1 name by its ASCII letters", "Zo\xeb", "zO", true},
    {"a Latin-1 name by its own bytes", "Zo\xeb", "ZO\xeb", true},
    {"a Latin-1 name's other letters keep their case", "Zo\xeb", "zo\xcb", false},
    {"a Latin-1 name is not found by UTF-8", "Zo\xeb", "zo\xc3\xab", false},
    {"an empty part in any name", "Zo\xeb", "", true},
    {"a part longer than the name", "Bo", "Bob", false},
    {"all twenty bytes of a name", "ABCDEFGHIJKLMNOPQRST", "qrst", true},
};

TEST(NamePart, IsFoundByWholeCharactersInAnyCaseOrByBytes) {
    for (const name_case& c : name_cases) {
        EXPECT_EQ(report::name_part(c.part).found_in(c.name), c.found) << c.what;
    }
}

// append_json_string adds to what the string holds, so it starts from an empty one. The result
// includes the quotes around the text.
std::string json_of(std::string_view bytes) {
    std::string out;
    report::append_json_string(out, bytes);
    return out;
}

// Reads the written JSON back with an independent parser, so the test does not depend on which
// escape form is chosen.
TEST(JsonText, EveryByteStringGivesValidJsonOfTheExpectedText) {
    struct json_case {
        std::string bytes;
        std::string text;  // what a parser reads back
    };
    // Broken UTF-8 becomes one U+FFFD for each piece that cannot go on. "\xe2\x82" is a proper
    // beginning of a character and counts once; in "\xf0\x80\x80\x80" the second byte can never
    // follow the first, so each of the four bytes is replaced by itself.
    const json_case cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"\"quoted\" \\back\\", "\"quoted\" \\back\\"},
        {std::string("\x01\x1f\n\r\t\b\f", 7), std::string("\x01\x1f\n\r\t\b\f", 7)},
        {"\x7f", "\x7f"},
        {"Jos\xe9", "Jos\xef\xbf\xbd"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xe2\x82", "\xef\xbf\xbd"},              // cut short: one replacement
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes
        {"\xf0\x80\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // overlong
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // a surrogate
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xf4\x90\x80\x80",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // beyond U+10FFFF
        {"\x80x", "\xef\xbf\xbdx"},
        {"\xc2\x9b", "\xc2\x9b"},
    };
    for (const json_case& c : cases) {
        const std::string json = json_of(c.bytes);
        // The last argument turns exceptions off: text that does not parse gives a discarded
        // value, which the assertion can report together with the text.
        const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << support::quoted(json);
        EXPECT_EQ(parsed.get<std::string>(), c.text) << support::quoted(c.bytes);
    }
}

TEST(JsonText, AnyTwentyBytesGiveValidJson) {
    std::mt19937 random(7);
    // Drawing from a short list makes whole, cut and wrongly joined sequences all frequent; with
    // all 256 values, longer valid characters would hardly come up in twenty bytes.
    const unsigned char interesting[] = {0x00, 0x01, 0x1f, 0x22, 0x5c, 0x41, 0x7f, 0x80, 0xbf,
                                         0xc2, 0xc3, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        for (int k = 0; k < 20; ++k)
            bytes += static_cast<char>(interesting[random() % sizeof interesting]);
        const std::string json = json_of(bytes);
        const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << support::quoted(bytes);
        // Valid UTF-8 comes back unchanged.
        bool valid = true;
        // nlohmann-json serves as the judge of valid UTF-8: by default its dump throws a
        // type_error on a string that is not.
        try {
            (void)nlohmann::json(bytes).dump();
        } catch (const nlohmann::json::type_error&) {
            valid = false;
        }
        // For the other strings only the parse above is checked; how many replacements they get is
        // left to the chosen cases.
        if (valid) {
            ASSERT_EQ(parsed.get<std::string>(), bytes) << support::quoted(bytes);
        }
    }
}

// The check runs one way: whatever json_as_is passes must come out of the full escaping with
// nothing but the quotes added. Text it turns down merely takes the longer way, so a refusal is
// not an error in itself.
TEST(JsonText, TheQuickLookPassesOnlyBytesThatEscapingLeavesAlone) {
    std::string printable;
    // An int, because an unsigned char would wrap at 255 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        if (report::json_as_is(one)) {
            EXPECT_EQ(json_of(one), '"' + one + '"') << b;
            printable += one;
        }
    }
    // Every printable ASCII character but the quote and the backslash.
    EXPECT_EQ(printable.size(), 95U - 2);
    // About one byte in eight comes from the whole range and the others are printable. If just the
    // 93 characters pass, a byte does so nine times in ten and a string of twenty about once in
    // eight, so both answers occur often.
    std::mt19937 random(17);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        for (int k = 0; k < 20; ++k) {
            bytes += static_cast<char>(random() % 8 == 0 ? random() % 256 : ' ' + random() % 95);
        }
        if (report::json_as_is(bytes)) {
            ASSERT_EQ(json_of(bytes), '"' + bytes + '"') << support::quoted(bytes);
        }
    }
}

// A field is sound when a zero byte ends its name and a screen shows that
// name unchanged.
bool shown_as_stored(const unsigned char* field) {
    // The plain model for name_field_is_sound: gathers bytes up to the first zero and asks the
    // screen's own function whether it would change them. What follows the zero is not looked at.
    std::string name;
    for (std::size_t i = 0; i < storage::name_field_size; ++i) {
        if (field[i] == 0) return console::screen_name(name) == name;
        name += static_cast<char>(field[i]);
    }
    // No zero byte within the field: a name that fills it to the last byte is unsound even if
    // every letter is printable.
    return false;
}

TEST(NameCheck, AgreesWithTheScreenOnAnyField) {
    std::mt19937 random(11);
    const unsigned char interesting[] = {0x00, 0x01, 0x1b, 0x1f, 0x20, 0x41, 0x7e, 0x7f,
                                         0x80, 0x9b, 0x9f, 0xa0, 0xc2, 0xc3, 0xe9, 0xff};
    unsigned char record[40];  // the field, with other bytes of a record around it
    for (int i = 0; i < 500000; ++i) {
        // New bytes around the field in each round show up a check that reads before or after it,
        // since its answer would then depend on them.
        for (unsigned char& b : record) b = static_cast<unsigned char>(random());
        // From 0 to 20 letters come first, so the first telling byte falls at any position; with
        // 20 there is no zero byte and the field must be unsound.
        const int letters = static_cast<int>(random() % 21);
        for (int k = 0; k < 20; ++k) {
            record[8 + k] = k < letters ? static_cast<unsigned char>('a' + random() % 26)
                                        : interesting[random() % sizeof interesting];
        }
        // The field is bytes 8 to 27 of the 40, with 8 before it and 12 after.
        ASSERT_EQ(report::name_field_is_sound(record + 8), shown_as_stored(record + 8))
            << support::quoted({reinterpret_cast<const char*>(record + 8), 20});
    }
}

TEST(NameCheck, ChosenFields) {
    struct field_case {
        std::string field;
        bool sound;
    };
    // Nineteen letters and a zero byte are the most a field holds, so the twenty-letter one is
    // written out whole. The name with bytes after its zero is given its length, as the literal
    // would otherwise end at that zero.
    const field_case cases[] = {
        {report_test::name_field("Ann Lee"), true},
        {report_test::name_field(""), true},
        {report_test::name_field("ABCDEFGHIJKLMNOPQRS"), true},
        {"ABCDEFGHIJKLMNOPQRST", false},
        {report_test::name_field("Ann\x1b"), false},
        {report_test::name_field("ABCDEFGHIJKLMNOPQR\x7f"), false},
        {report_test::name_field("\xc2\xa0x"), true},
        {report_test::name_field("\xc2\x85x"), false},
        {report_test::name_field(std::string("Eve\0\x1b\x1b", 6)), true},
        {report_test::name_field("ABCDEFGHIJKLMNOPQ\xc2\x9f"), false},
    };
    for (const field_case& c : cases) {
        EXPECT_EQ(
            report::name_field_is_sound(reinterpret_cast<const unsigned char*>(c.field.data())),
            c.sound)
            << support::quoted(c.field);
    }
}

// The numbers on two records or more, counted by hand.
std::vector<std::pair<std::int32_t, std::uint64_t>> repeats_of(
    const std::vector<std::int32_t>& numbers) {
    // The map keeps its keys in order, so the repeats come out by rising number; the tests compare
    // whole lists and so hold the tally and the table to that order too.
    std::map<std::int32_t, std::uint64_t> count;
    for (std::int32_t n : numbers) ++count[n];
    std::vector<std::pair<std::int32_t, std::uint64_t>> out;
    for (const auto& [n, c] : count) {
        if (c > 1) out.emplace_back(n, c);
    }
    return out;
}

// Most numbers are their position plus one, as in a register in good order, with strays and small
// repeated ones mixed in.
TEST(NumberTally, FindsEveryRepeat) {
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        const std::size_t n = 1 + random() % 3000;
        std::vector<std::int32_t> numbers;
        for (std::size_t i = 0; i < n; ++i) {
            switch (random() % 8) {
                case 0:
                    numbers.push_back(static_cast<std::int32_t>(random()));
                    break;  // anywhere, even negative
                case 1:
                    numbers.push_back(static_cast<std::int32_t>(random() % 50));
                    break;  // repeats
                default:
                    numbers.push_back(static_cast<std::int32_t>(i + 1));
            }
        }
        report::number_tally tally;
        // The room is asked for before the first number is added, with the exact count that
        // follows.
        tally.reserve(n);
        for (std::int32_t number : numbers) tally.add(number);
        std::vector<std::pair<std::int32_t, std::uint64_t>> found;
        tally.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
            found.emplace_back(number, records);
        });
        EXPECT_EQ(found, repeats_of(numbers));
        // There is at least one number in each round, so the model's maximum exists; it may be
        // negative when the numbers are few.
        EXPECT_EQ(tally.highest(), *std::max_element(numbers.begin(), numbers.end()));
    }
}

// Each record's name is its position, to show which record a number leads to.
std::string name_field_of(std::size_t position) {
    // Builds a whole record and cuts the name field out of it, so the bytes, padding included, are
    // the same as those table_of adds.
    return report_test::customer_record(0, std::to_string(position), 1.0f)
        .substr(storage::customer_layout::name, storage::name_field_size);
}

// Shows the order the table is used in: reserve, add every record in file order, seal, and only
// then ask. Each image lives for one turn of the loop, so the table cannot rely on the pointer
// after add returns.
report::customer_table table_of(const std::vector<std::int32_t>& numbers) {
    report::customer_table table;
    table.reserve(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string image = report_test::customer_record(numbers[i], std::to_string(i), 1.0f);
        table.add(reinterpret_cast<const unsigned char*>(image.data()));
    }
    table.seal();
    return table;
}

bool may_have_name_of(const report::customer_table& table, std::size_t at, std::size_t position) {
    const std::string field = name_field_of(position);
    return table.may_have_name(at, reinterpret_cast<const unsigned char*>(field.data()));
}

// count numbers from first, each step above the one before.
std::vector<std::int32_t> numbers_by(std::int32_t first, std::size_t count,
                                     const std::function<std::int32_t(std::size_t)>& step) {
    // The first number is there before the loop, so step is called with positions from 1 and says
    // how far that record lies above the one before it.
    std::vector<std::int32_t> numbers = {first};
    for (std::size_t i = 1; i < count; ++i) numbers.push_back(numbers.back() + step(i));
    return numbers;
}

// Numbers by the list of where they jump while that is short, by halving
// beyond: both lead to the same records.
std::vector<std::vector<std::int32_t>> many_record_shapes() {
    std::vector<std::int32_t> jumps_then_not_rising =
        numbers_by(1, 300, [](std::size_t i) { return i % 3 == 0 ? 2 : 1; });
    // 7 is already the number of position 5, as the run begins 1, 2, 3, 5, 6, 7. So the last
    // record both breaks the rise and repeats a number, and a search must still lead to position
    // 5.
    jumps_then_not_rising.push_back(7);
    // These hold 399, 99, 71 and 99 gaps, far more than the short shapes in the test below, where
    // a list of jumps stays small.
    return {
        numbers_by(1, 400, [](std::size_t) { return 2; }),                  // a gap at every record
        numbers_by(1, 600, [](std::size_t i) { return i < 100 ? 3 : 1; }),  // gaps first
        numbers_by(-40, 500, [](std::size_t i) { return i % 7 == 0 ? 5 : 1; }),
        jumps_then_not_rising,  // many gaps, then a number not above the last
    };
}

// Each shape is checked against a map of first positions, a count of repeats and a plain maximum,
// so how the table stores its numbers does not matter to the test.
TEST(CustomerTable, FindsTheFirstRecordOfEachNumberHoweverTheNumbersRun) {
    constexpr std::int32_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int32_t>::max();
    std::vector<std::vector<std::int32_t>> shapes = {
        {1, 2, 3, 4, 5, 6, 7, 8},        // one more each time
        {4, 5, 6, 7},                    // one more each, from above 1
        {1, 2, 4, 5, 9, 10, 11, 40},     // rising with gaps
        {3, 4, 5, 6, 7, 8, 9, 20},       // one gap, before the last
        {1, 12, 13, 14, 15, 16, 17},     // one gap, after the first
        {5, 6, 7, 2, 3, 9, 9, 1},        // not rising, with a repeat
        {9, 1, 2, 3},                    // only the first out of order
        {1, 2, 3, 2},                    // only the last out of order
        {-3, -2, -1, 0, 1, 2},           // from below zero
        {low, low + 1, high - 1, high},  // the ends of the range
        {high - 1, high},
        {7},
    };
    // The references are not const, so the vectors can be moved out of the temporary list, which
    // lives until the loop ends.
    for (std::vector<std::int32_t>& numbers : many_record_shapes())
        shapes.push_back(std::move(numbers));
    for (const auto& numbers : shapes) {
        SCOPED_TRACE(::testing::PrintToString(numbers));
        const report::customer_table table = table_of(numbers);
        std::map<std::int32_t, std::size_t> first;
        // emplace leaves an entry that is already there, so the map keeps the first position: in
        // {5, 6, 7, 2, 3, 9, 9, 1} the number 9 stays at 5.
        for (std::size_t i = 0; i < numbers.size(); ++i) first.emplace(numbers[i], i);
        std::vector<std::int32_t> probes = {low, high};
        for (std::int32_t probe = -5; probe <= 45; ++probe) probes.push_back(probe);
        for (std::int32_t n : numbers) {
            // A neighbour lies either in a gap, where nothing may be found, or in a run, where the
            // next record must be. The guards keep the sums from overflowing at the ends of the
            // range.
            if (n > low) probes.push_back(n - 1);
            if (n < high) probes.push_back(n + 1);
        }
        for (std::int32_t probe : probes) {
            const auto it = first.find(probe);
            const std::size_t at = table.find(probe);
            if (it == first.end()) {
                EXPECT_EQ(at, report::customer_table::none) << probe;
            } else {
                // An assertion that stops the test, because the position is used next to look into
                // the table.
                ASSERT_EQ(at, it->second) << probe;
                // The name kept there is that record's, and no other's.
                EXPECT_TRUE(may_have_name_of(table, at, it->second)) << probe;
                // The other name is made from its position alone, so this holds for the last
                // record too, where no record follows.
                EXPECT_FALSE(may_have_name_of(table, at, it->second + 1)) << probe;
            }
        }
        std::vector<std::pair<std::int32_t, std::uint64_t>> found;
        table.for_each_repeat(
            [&](std::int32_t n, std::uint64_t records) { found.emplace_back(n, records); });
        EXPECT_EQ(found, repeats_of(numbers));
        EXPECT_EQ(table.highest(), *std::max_element(numbers.begin(), numbers.end()));
    }
}

TEST(RecordReader, ReadsAnOpenFileOnlyUpToTheSizeNotedAtItsOpening) {
    support::scratch_folder folder("report-reader");
    // Several blocks' worth, so that the limit falls inside a later block.
    const std::size_t noted_records = 3 * storage::record_reader::block_bytes / 36 + 5;
    std::string bytes;
    for (std::size_t i = 0; i < noted_records; ++i) {
        bytes += report_test::bill_record(static_cast<std::int32_t>(i + 1), 1, "B", 1.0f, 1);
    }
    // Seven bytes, less than a record of 36: the noted size ends inside a record, and this tail
    // must not be handed out as one.
    bytes += "partial";
    folder.write("bill1.txt", bytes);
    storage::result<storage::file> f =
        storage::file::open(folder.file("bill1.txt").c_str(), O_RDONLY, 0);
    ASSERT_TRUE(f.ok());
    // Appended after the size was noted: never read.
    folder.append("bill1.txt",
                  std::string(29, 'x') + report_test::bill_record(999999, 1, "B", 1.0f, 1));
    storage::record_reader reader;
    // The 29 bytes appended complete the 7 to a full 36, and one more whole record follows. A
    // reader that went by the file's present size would therefore give two records too many, with
    // no odd length to betray it.
    ASSERT_TRUE(reader.open(std::move(f.value), 36, bytes.size()).ok());
    std::vector<std::int32_t> seen;
    // Returning false lets the scan go on to the next record, so every record within the noted
    // size is seen.
    ASSERT_TRUE(storage::scan_records(reader, [&](const unsigned char* image) {
                    seen.push_back(storage::bill_number_of(image));
                    return false;
                }).ok());
    // Stops here on a wrong count, before the numbers are compared one by one.
    ASSERT_EQ(seen.size(), noted_records);
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], static_cast<std::int32_t>(i + 1));
}

// A size of 1000 is given all the same, so it is the file not being open, and not a size of zero,
// that makes the scan come up empty without an error.
TEST(RecordReader, AFileThatIsNotOpenReadsAsEmpty) {
    storage::record_reader reader;
    ASSERT_TRUE(reader.open(storage::file(), 28, 1000).ok());
    bool any = false;
    ASSERT_TRUE(
        storage::scan_records(reader, [&](const unsigned char*) { return any = true; }).ok());
    EXPECT_FALSE(any);
}

}  // namespace
