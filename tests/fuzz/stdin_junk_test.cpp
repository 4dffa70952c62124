// Random byte streams as the whole standard input of the real program,
// after a good login: binary junk, zero bytes, lines of 100,000 characters,
// long digit strings, endless blank lines, and menu answers mixed with
// junk. Each stream is fed through a pipe and typed on a terminal. Whatever
// comes, the program must end by itself, with nothing on standard error:
// with status 0, or with status 1 right after a text that says why: the
// input ended inside an action, or, through a pipe, where the script is
// out of step (an answer refused as not a number, an invalid menu choice,
// a bill for a customer nobody has). It must leave whole records, valid
// counters, every record it confirmed and none that it did not. On a
// terminal a refused answer is asked for again, so there each stream is
// read to its end, and the program ends its last line.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using stream_maker = std::function<std::string(std::mt19937&)>;

std::string random_bytes(std::mt19937& rng, std::size_t n, int low = 0, int high = 255) {
    std::uniform_int_distribution<int> byte(low, high);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

std::string digits(std::mt19937& rng, std::size_t n) {
    return random_bytes(rng, n, '0', '9');
}

// Menu answers and the answers of the actions, each token on a line of its
// own or run together with the next, some of them junk.
std::string mixed_session(std::mt19937& rng) {
    const std::vector<std::string> tokens = {
        "1",          "2",          "3",           "4",
        "1",          "2",          "0",           "-1",
        "6",          "Ann Lee",    "Bo Ng",       "2.5",
        "7.3",        "-0.5",       "1e3",         "1e39",
        "nan",        "inf",        "120",         "99",
        "2147483647", "2147483648", "-2147483649", " ",
        "\t",         "+",          "-",           ".",
        "e",          "x",          "\xff\xfe",    std::string("\0", 1),
        "\r",         "1 2 3",
    };
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> roll(0, 19);
    std::string s;
    for (int i = 0; i < 3000; ++i) {
        switch (roll(rng)) {
            case 0:
                s += random_bytes(rng, 40);
                break;
            case 1:
                s += digits(rng, 30);
                break;
            case 2:
                s += std::string(500, ' ');
                break;
            default:
                s += tokens[pick(rng)];
                break;
        }
        s += roll(rng) < 16 ? "\n" : " ";
    }
    return s;
}

struct junk_case {
    const char* name;
    stream_maker make;
};

void PrintTo(const junk_case& c, std::ostream* os) {
    *os << c.name;
}

const junk_case junk_cases[] = {
    {"BinaryJunk", [](std::mt19937& rng) { return random_bytes(rng, 200000); }},
    {"ZeroBytes", [](std::mt19937&) { return std::string(100000, '\0'); }},
    {"ZeroBytesBetweenAnswers",
     [](std::mt19937&) {
         return std::string(
             "1\0\n\0Ann\0Lee\n\0"
             "2.5\0\n2\n1\0\n\0"
             "40\n4\n\0"
             "1\n",
             31);
     }},
    {"HundredThousandCharacterLineAtTheMenu",
     [](std::mt19937& rng) { return random_bytes(rng, 100000, 'a', 'z') + "\n1\nAnn\n2.5\n"; }},
    {"HundredThousandCharacterName",
     [](std::mt19937& rng) { return "1\n" + random_bytes(rng, 100000, ' ', '~') + "\n3.5\n"; }},
    {"HundredThousandCharacterPrice",
     [](std::mt19937& rng) {
         return "1\nAnn\n" + random_bytes(rng, 100000, '!', '~') + "\n4.5\n";
     }},
    {"LongDigitStrings",
     [](std::mt19937& rng) {
         return digits(rng, 100000) + "\n1\nAnn\n" + digits(rng, 50000) + "." + digits(rng, 50000) +
                "\n2\n-" + digits(rng, 80000) + "\n1\n" + digits(rng, 70000) + "\n4\n" +
                digits(rng, 60000) + "\n";
     }},
    {"EndlessBlankLines", [](std::mt19937&) { return std::string(2000000, '\n'); }},
    {"EndlessWhiteSpace",
     [](std::mt19937& rng) {
         std::string s = random_bytes(rng, 1000000, 0, 3);
         for (char& c : s) c = " \t\r\n"[static_cast<unsigned char>(c)];
         return "1\n" + s + "\n2.5\n2\n" + s + "1\n" + s + "7\n";
     }},
    {"MixedSessionA", mixed_session},
    {"MixedSessionB", mixed_session},
    {"MixedSessionC", mixed_session},
};

// The terminal delivers lines, as it does for a person, and does nothing
// else to the bytes: no echo, no signals, no flow control, no CR turned
// into a line end, no editing keys. Only the literal-next key stays, to
// pass on the end-of-file key that ends the stream (a line's bytes past the
// terminal's line limit are dropped by the terminal, as when typed).
constexpr char end_key = 0x04;
constexpr char literal_key = 0x16;

struct termios plain_line_mode() {
    struct termios t = support::line_mode();
    t.c_iflag = 0;
    t.c_lflag = ICANON | IEXTEN;
    for (cc_t& c : t.c_cc) c = 0;  // 0 turns a key off
    t.c_cc[VEOF] = end_key;
    t.c_cc[VLNEXT] = literal_key;
    t.c_cc[VMIN] = 1;
    return t;
}

// The stream as typed: the two special keys passed on literally, then the
// end of the last line and the end of the input.
std::string as_typed(const std::string& stream) {
    std::string typed;
    typed.reserve(stream.size() + stream.size() / 64 + 2);
    for (char c : stream) {
        if (c == end_key || c == literal_key) typed += literal_key;
        typed += c;
    }
    return typed + end_key + end_key;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

enum class fed { through_a_pipe, on_a_terminal };

bool follows_a_question(std::string_view before) {
    const std::string_view questions[] = {texts::name_prompt,     texts::price_prompt,
                                          texts::customer_prompt, texts::units_prompt,
                                          texts::show_prompt,     texts::delete_prompt};
    return std::any_of(std::begin(questions), std::end(questions),
                       [&](std::string_view q) { return ends_with(before, q); });
}

// A run that ended at a refused answer wrote the refusal last, right
// after the question it answered.
void expect_refusal_at_the_end(std::string_view output) {
    std::size_t at = output.rfind(texts::refused);
    ASSERT_NE(at, std::string::npos);
    std::size_t word = output.size() - texts::not_stored.size() - (at + texts::refused.size());
    EXPECT_LE(word, 19u) << "the refused word is shown longer than 19 bytes";
    EXPECT_TRUE(follows_a_question(output.substr(0, at)))
        << "the refusal does not follow a question";
}

// Input that ended inside an action is said right after the question it
// left unanswered.
bool ends_with_input_ended(std::string_view output) {
    std::size_t at = output.rfind(texts::input_ended);
    if (at == std::string::npos || at + texts::input_ended.size() != output.size()) {
        at = output.rfind(texts::bill_unused);
        if (at == std::string::npos || !ends_with(output, texts::stays_unused)) return false;
    }
    return follows_a_question(output.substr(0, at));
}

// Through a pipe the program stops where the script is out of step: an
// invalid choice, or a bill whose customer nobody has.
bool ends_out_of_step(std::string_view output) {
    if (ends_with(output, texts::invalid)) return true;
    std::size_t at = output.rfind(texts::no_customer);
    return at != std::string::npos && ends_with(output, " exist.") &&
           ends_with(output.substr(0, at), texts::customer_prompt);
}

// Why a run ended with status 1, told by its last text.
void expect_a_stop_at_the_end(std::string_view output, fed how) {
    if (how == fed::on_a_terminal) {
        EXPECT_TRUE(ends_with_input_ended(output)) << "status 1 without its reason last";
        return;
    }
    if (ends_with(output, texts::not_stored)) {
        expect_refusal_at_the_end(output);
        return;
    }
    EXPECT_TRUE(ends_with_input_ended(output) || ends_out_of_step(output))
        << "status 1 without its reason last";
}

std::set<std::int64_t> numbers_set(const std::string& output, std::string_view prefix) {
    std::vector<std::int64_t> numbers = support::numbers_after(output, prefix);
    return {numbers.begin(), numbers.end()};
}

class StdinJunk : public ::testing::TestWithParam<std::tuple<junk_case, fed>> {};

TEST_P(StdinJunk, EndsByItselfAndLeavesWholeFiles) {
    static const support::login_settings_file login;
    const auto& [junk_kind, how] = GetParam();
    support::scratch_folder folder("junk");
    folder.write("cust.txt", support::encode(support::customer_rec{"Ann Lee", 1, 2.5f}) +
                                 support::encode(support::customer_rec{"Bo Ng", 2, 7.3f}));
    folder.write("cus.txt", "2");
    folder.write("bill1.txt", support::encode(support::bill_rec{1, 1, "Ann Lee", 2.5f, 120}));
    folder.write("bi.txt", "1");

    // Each case gets its own seed, so the mixed sessions differ.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(
        std::hash<std::string>{}(junk_kind.name) & 0xffffffff));
    const std::string stream = login.keys() + junk_kind.make(rng);
    support::launch_options options{.argv = {TESSARIN_PROGRAM},
                                    .folder = folder.path(),
                                    .env = {{"TESSARIN_CONFIG", login.path()}}};
    if (how == fed::on_a_terminal) {
        options.terminal =
            support::terminal_options{.mode = plain_line_mode(), .controlling = false};
    }
    support::run_result r =
        support::run(options, how == fed::on_a_terminal ? as_typed(stream) : stream);
    std::string_view said = r.output;
    if (how == fed::on_a_terminal) {
        // Nothing typed is echoed here: the program ends the line itself.
        ASSERT_TRUE(ends_with(said, "\n")) << "the last line is left open";
        said.remove_suffix(1);
        EXPECT_FALSE(support::contains(said, texts::not_stored));
    }
    if (r.status.exited_with(1)) {
        expect_a_stop_at_the_end(said, how);
    } else {
        ASSERT_TRUE(r.clean_exit()) << "the program " << r.describe_end();
        EXPECT_FALSE(support::contains(said, texts::not_stored));
    }
    EXPECT_EQ(r.errors, "");
    ASSERT_TRUE(support::contains(r.output, texts::welcome));

    support::folder_snapshot files = folder.snapshot();
    for (const char* transient : support::transient_files) {
        EXPECT_EQ(files.count(transient), 0u) << transient << " was left behind";
    }
    const std::string& customers = files["cust.txt"].bytes;
    const std::string& bills = files["bill1.txt"].bytes;
    EXPECT_EQ(customers.size() % support::customer_size, 0u) << "cust.txt holds a partial record";
    EXPECT_EQ(bills.size() % support::bill_size, 0u) << "bill1.txt holds a partial record";

    const std::set<std::int64_t> confirmed_customers =
        numbers_set(r.output, texts::customer_number_is);
    const std::set<std::int64_t> confirmed_bills = numbers_set(r.output, texts::bill_number_is);
    const std::set<std::int64_t> deleted = numbers_set(r.output, texts::deleted);
    std::set<std::int32_t> customer_ids, bill_ids;
    for (const auto& c : support::customers_in(customers)) {
        EXPECT_TRUE(customer_ids.insert(c.id).second) << "customer " << c.id << " is stored twice";
        EXPECT_TRUE(c.id <= 2 || confirmed_customers.count(c.id) != 0)
            << "customer " << c.id << " is stored but was never confirmed";
    }
    for (const auto& b : support::bills_in(bills)) {
        EXPECT_TRUE(bill_ids.insert(b.id).second) << "bill " << b.id << " is stored twice";
        EXPECT_TRUE(customer_ids.count(b.cid) != 0) << "bill " << b.id << " is for no customer";
        EXPECT_TRUE(b.id == 1 || confirmed_bills.count(b.id) != 0)
            << "bill " << b.id << " is stored but was never confirmed";
    }
    EXPECT_TRUE(bill_ids.count(1) != 0 || deleted.count(1) != 0)
        << "bill 1 is gone but its deletion was never confirmed";
    auto counter = [&](const char* name) { return support::counter_in(files[name].bytes); };
    ASSERT_TRUE(counter("cus.txt")) << "cus.txt holds " << support::describe(files["cus.txt"]);
    ASSERT_TRUE(counter("bi.txt")) << "bi.txt holds " << support::describe(files["bi.txt"]);
    EXPECT_GE(*counter("cus.txt"), *customer_ids.rbegin());
    if (!bill_ids.empty()) {
        EXPECT_GE(*counter("bi.txt"), *bill_ids.rbegin());
    }

    // Every number the program gave out is on a record, unless it deleted that bill.
    for (std::int64_t n : confirmed_customers) {
        EXPECT_TRUE(customer_ids.count(static_cast<std::int32_t>(n)) != 0)
            << "confirmed customer " << n << " is missing";
    }
    for (std::int64_t n : confirmed_bills) {
        EXPECT_TRUE(bill_ids.count(static_cast<std::int32_t>(n)) != 0 || deleted.count(n) != 0)
            << "confirmed bill " << n << " is missing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StdinJunk,
    ::testing::Combine(::testing::ValuesIn(junk_cases),
                       ::testing::Values(fed::through_a_pipe, fed::on_a_terminal)),
    [](const ::testing::TestParamInfo<std::tuple<junk_case, fed>>& test) {
        return std::string(std::get<0>(test.param).name) +
               (std::get<1>(test.param) == fed::on_a_terminal ? "OnATerminal" : "ThroughAPipe");
    });

}  // namespace
