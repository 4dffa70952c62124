// Random byte streams as the whole standard input of the real program,
// after a good login: binary junk, zero bytes, lines of 100,000 characters,
// long digit strings, endless blank lines, and menu answers mixed with
// junk. Whatever comes, the program must end by itself when the input ends,
// with status 0 and nothing on standard error, and leave whole records,
// valid counters and every record it confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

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

class StdinJunk : public ::testing::TestWithParam<junk_case> {};

TEST_P(StdinJunk, EndsByItselfAndLeavesWholeFiles) {
    static const support::login_settings_file login;
    support::scratch_folder folder("junk");
    folder.write("cust.txt", support::encode(support::customer_rec{"Ann Lee", 1, 2.5f}) +
                                 support::encode(support::customer_rec{"Bo Ng", 2, 7.3f}));
    folder.write("cus.txt", "2");
    folder.write("bill1.txt", support::encode(support::bill_rec{1, 1, "Ann Lee", 2.5f, 120}));
    folder.write("bi.txt", "1");

    // Each case gets its own seed, so the mixed sessions differ.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(
        std::hash<std::string>{}(GetParam().name) & 0xffffffff));
    const std::string junk = GetParam().make(rng);
    support::run_result r = support::run({.argv = {TESSARIN_PROGRAM},
                                          .folder = folder.path(),
                                          .env = {{"TESSARIN_CONFIG", login.path()}}},
                                         login.keys() + junk);
    ASSERT_TRUE(r.clean_exit()) << "the program " << r.describe_end();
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

    std::set<std::int32_t> customer_ids, bill_ids;
    for (const auto& c : support::customers_in(customers)) {
        EXPECT_TRUE(customer_ids.insert(c.id).second) << "customer " << c.id << " is stored twice";
    }
    for (const auto& b : support::bills_in(bills)) {
        EXPECT_TRUE(bill_ids.insert(b.id).second) << "bill " << b.id << " is stored twice";
        EXPECT_TRUE(customer_ids.count(b.cid) != 0) << "bill " << b.id << " is for no customer";
    }
    auto counter = [&](const char* name) { return support::counter_in(files[name].bytes); };
    ASSERT_TRUE(counter("cus.txt")) << "cus.txt holds " << support::describe(files["cus.txt"]);
    ASSERT_TRUE(counter("bi.txt")) << "bi.txt holds " << support::describe(files["bi.txt"]);
    EXPECT_GE(*counter("cus.txt"), *customer_ids.rbegin());
    if (!bill_ids.empty()) {
        EXPECT_GE(*counter("bi.txt"), *bill_ids.rbegin());
    }

    // Every number the program gave out is on a record, unless it deleted that bill.
    for (std::int64_t n : support::numbers_after(r.output, texts::customer_number_is)) {
        EXPECT_TRUE(customer_ids.count(static_cast<std::int32_t>(n)) != 0)
            << "confirmed customer " << n << " is missing";
    }
    std::set<std::int64_t> deleted;
    for (std::int64_t n : support::numbers_after(r.output, texts::deleted)) deleted.insert(n);
    for (std::int64_t n : support::numbers_after(r.output, texts::bill_number_is)) {
        EXPECT_TRUE(bill_ids.count(static_cast<std::int32_t>(n)) != 0 || deleted.count(n) != 0)
            << "confirmed bill " << n << " is missing";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StdinJunk, ::testing::ValuesIn(junk_cases),
                         [](const ::testing::TestParamInfo<junk_case>& test) {
                             return test.param.name;
                         });

}  // namespace
