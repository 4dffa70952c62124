// The look for a sheet's records in the file they would extend: found
// where they stand one after another in the same order, numbers aside,
// also where the sheet repeats itself and a first try fails partway; the
// last place reported; a sheet of one row only as the last record; a
// price or name that differs is another record, bytes after a name's zero
// are not; the file fed in blocks of any size, the records that start no
// run passed over many at a time; the highest number fed.
#include "import/standing_sheet.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "import/made_records.hpp"
#include "storage/coding.hpp"
#include "support/case_name.hpp"

namespace {

// A letter is a reading: the customer and units it stands for.
storage::bill reading(char letter, std::int32_t number = 0) {
    storage::bill b{.number = number, .customer_number = letter - 'a' + 1};
    b.name = storage::make_name(std::string("cust ") + letter);
    b.price = 1.5f;
    b.units = 10 * (letter - 'a' + 1);
    return b;
}

// Bill i of the file is numbered numbers[i], or 100 + i without them.
std::vector<unsigned char> bill_file(const std::string& letters,
                                     const std::vector<std::int32_t>& numbers = {}) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::int32_t number =
            numbers.empty() ? 100 + static_cast<std::int32_t>(i) : numbers.at(i);
        const storage::bill_image image = storage::encode(reading(letters[i], number));
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    return bytes;
}

// The records a sheet would make, as the import holds them.
template <class Record>
import::made_records made_of(const std::vector<Record>& records) {
    constexpr bool bills = std::is_same_v<Record, storage::bill>;
    import::made_records made(bills ? import::sheet_kind::bills : import::sheet_kind::customers);
    made.reserve(records.size());
    for (const Record& r : records) made.add(r);
    return made;
}

// Blocks of one record, of a few, of a group the look passes over at once
// and of one more, and the whole file.
std::vector<std::size_t> block_sizes(std::size_t records) {
    return {1, 2, 3, 8, 9, records + 1};
}

// What a look for the sheet's letters finds, fed the file block_records
// at a time.
struct look_result {
    std::optional<import::standing_run> run;
    std::int32_t highest = 0;
};

look_result look(const std::string& sheet_letters, const std::vector<unsigned char>& file,
                 std::size_t block_records) {
    std::vector<storage::bill> sheet;
    for (char c : sheet_letters) sheet.push_back(reading(c));
    const import::made_records made = made_of(sheet);
    import::standing_sheet s = import::standing_sheet::of_bills(made.images());
    const std::size_t records = file.size() / storage::bill_layout::size;
    for (std::size_t at = 0; at < records; at += block_records) {
        s.feed(file.data() + at * storage::bill_layout::size,
               std::min(block_records, records - at));
    }
    return {s.found(), s.highest_number()};
}

// n records no sheet below starts with.
std::string others(std::size_t n) {
    return std::string(n, 'x');
}

struct look_case {
    std::string what;
    std::string sheet;
    std::string file;
    int first = -1;  // the index in the file of the run's first record; -1 none
};

const std::vector<look_case> look_cases = {
    {"after more others than a group", "abc", others(13) + "abc" + others(2), 13},
    {"after others past the wrap of its rows", "ab", others(17) + "ab", 17},
    {"after first rows among others that go no further", "abc",
     others(9) + "a" + others(9) + "ab" + others(7) + "abc" + others(8), 28},
    {"longer than a group, among others", "abcdefghij", others(11) + "abcdefghij" + others(9), 11},
    {"one row, last after many others", "b", others(20) + "b", 20},
    {"one row, first before many others", "b", "b" + others(20), -1},
    {"the sheet in the middle", "abc", "xxabcyy", 2},
    {"the sheet at the start", "abc", "abcx", 0},
    {"the sheet at the end", "abc", "xabc", 1},
    {"the whole file", "abc", "abc", 0},
    {"not in the same order", "abc", "acbabd", -1},
    {"not one after another", "abc", "abxc", -1},
    {"cut short by the end of the file", "abc", "xab", -1},
    {"after a first try that fails on the last row", "aab", "aaab", 1},
    {"inside a repetition of itself", "abab", "abaabab", 3},
    {"a run that starts inside a failed one", "aabaab", "aabaaabaab", 4},
    {"twice: the last place", "ab", "abxab", 3},
    {"overlapping itself: the last place", "aa", "aaa", 1},
    {"one row as the last record", "b", "abab", 3},
    {"one row as an older record only", "a", "abab", -1},
    {"an empty file", "ab", "", -1},
    {"an empty sheet", "", "ab", -1},
};

class StandingSheet : public ::testing::TestWithParam<look_case> {};

TEST_P(StandingSheet, IsFoundWhereItsRecordsStandInOrder) {
    const look_case& c = GetParam();
    const std::vector<unsigned char> file = bill_file(c.file);
    for (std::size_t block : block_sizes(c.file.size())) {
        SCOPED_TRACE("blocks of " + std::to_string(block) + " records");
        const std::optional<import::standing_run> run = look(c.sheet, file, block).run;
        if (c.first < 0) {
            EXPECT_FALSE(run) << "found at " << run->first;
            continue;
        }
        ASSERT_TRUE(run);
        EXPECT_EQ(run->count, c.sheet.size());
        EXPECT_EQ(run->first, 100 + c.first);
        EXPECT_EQ(run->last, 100 + c.first + static_cast<int>(c.sheet.size()) - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, StandingSheet, ::testing::ValuesIn(look_cases),
                         support::named_by_what{});

struct highest_case {
    std::string what;
    std::string sheet;
    std::string file;
    std::vector<std::int32_t> numbers;  // the file's, one a record
    std::int32_t highest;
};

// Numbers 1 to n, but at where, which holds top.
std::vector<std::int32_t> rising_but(std::size_t n, std::size_t where, std::int32_t top) {
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 0; i < n; ++i) numbers.push_back(static_cast<std::int32_t>(i) + 1);
    numbers.at(where) = top;
    return numbers;
}

const std::vector<highest_case> highest_cases = {
    {"an empty file", "ab", "", {}, 0},
    {"the last of rising numbers", "ab", others(12), rising_but(12, 11, 12), 12},
    {"in the middle of a group", "ab", others(20), rising_but(20, 5, 900), 900},
    {"after the last whole group", "ab", others(19), rising_but(19, 18, 900), 900},
    {"on a record that starts a run", "ab", others(9) + "a" + others(4), rising_but(14, 9, 900),
     900},
    {"inside a run", "abc", others(10) + "abc" + others(2), rising_but(15, 11, 900), 900},
    {"on the first of many that start a run", "a", std::string(12, 'a'), rising_but(12, 0, 900),
     900},
    {"with no sheet to look for", "", others(20), rising_but(20, 13, 900), 900},
    {"numbers below zero only", "ab", others(3), {-5, -2, -9}, 0},
};

class HighestNumber : public ::testing::TestWithParam<highest_case> {};

TEST_P(HighestNumber, IsTheHighestOfEveryRecordFed) {
    const highest_case& c = GetParam();
    const std::vector<unsigned char> file = bill_file(c.file, c.numbers);
    for (std::size_t block : block_sizes(c.file.size())) {
        SCOPED_TRACE("blocks of " + std::to_string(block) + " records");
        EXPECT_EQ(look(c.sheet, file, block).highest, c.highest);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HighestNumber, ::testing::ValuesIn(highest_cases),
                         support::named_by_what{});

struct change_case {
    std::string what;
    void (*change)(storage::bill&);
    bool still_the_same;
};

const std::vector<change_case> change_cases = {
    {"another price", [](storage::bill& b) { b.price = 1.25f; }, false},
    {"other units", [](storage::bill& b) { b.units += 1; }, false},
    {"another customer", [](storage::bill& b) { b.customer_number += 100; }, false},
    {"another name", [](storage::bill& b) { b.name = storage::make_name("cust B"); }, false},
    {"a longer name", [](storage::bill& b) { b.name = storage::make_name("cust bb"); }, false},
    {"bytes after the name's zero", [](storage::bill& b) { b.name[15] = 'z'; }, true},
    {"another number", [](storage::bill& b) { b.number = 7; }, true},
};

class StandingRecord : public ::testing::TestWithParam<change_case> {};

TEST_P(StandingRecord, IsTheSameButForItsNumber) {
    const change_case& c = GetParam();
    storage::bill stored = reading('b', 100);
    c.change(stored);
    std::vector<unsigned char> file = bill_file("a");
    const storage::bill_image image = storage::encode(stored);
    file.insert(file.end(), image.begin(), image.end());
    const std::vector<storage::bill> sheet = {reading('a'), reading('b')};
    const import::made_records made = made_of(sheet);
    import::standing_sheet s = import::standing_sheet::of_bills(made.images());
    s.feed(file.data(), 2);
    EXPECT_EQ(s.found().has_value(), c.still_the_same);
}

INSTANTIATE_TEST_SUITE_P(Bills, StandingRecord, ::testing::ValuesIn(change_cases),
                         support::named_by_what{});

TEST(StandingCustomers, StandByTheirNamesAndPrices) {
    const std::vector<storage::customer> stored = {{storage::make_name("Ann"), 6, 2.5f},
                                                   {storage::make_name("Bob"), 7, 1.0f}};
    std::vector<unsigned char> file;
    for (const storage::customer& c : stored) {
        const storage::customer_image image = storage::encode(c);
        file.insert(file.end(), image.begin(), image.end());
    }
    const std::vector<storage::customer> same = {{storage::make_name("Ann"), 0, 2.5f},
                                                 {storage::make_name("Bob"), 0, 1.0f}};
    const import::made_records same_made = made_of(same);
    import::standing_sheet found = import::standing_sheet::of_customers(same_made.images());
    found.feed(file.data(), 2);
    ASSERT_TRUE(found.found());
    EXPECT_EQ(found.found()->first, 6);
    EXPECT_EQ(found.found()->last, 7);
    std::vector<storage::customer> other_price = same;
    other_price[1].price = 1.5f;
    const import::made_records other_made = made_of(other_price);
    import::standing_sheet not_found = import::standing_sheet::of_customers(other_made.images());
    not_found.feed(file.data(), 2);
    EXPECT_FALSE(not_found.found());
}

}  // namespace
