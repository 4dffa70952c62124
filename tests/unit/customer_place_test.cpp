// The customer of a bill found again after cust.txt changed in every way it
// can between the units prompt and the append: the record as cust.txt
// holds it then, the first of its number, or none.
#include "storage/customer_place.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "storage/coding.hpp"
#include "support/case_name.hpp"
#include "support/records.hpp"

namespace {

using support::customer_rec;

// A record takes 28 bytes, so customer 2 stands at offset 28 and the file is 84 bytes long. The
// cut to 40 bytes below leaves one whole record and 12 bytes of customer 2.
const std::string three = support::encode_all<customer_rec>(
    {{"Ann Lee", 1, 2.5f}, {"Bo Ng", 2, 7.25f}, {"Cy Dee", 3, 0.5f}});

// cust.txt replaced under its name by a new file, as a correction does.
void replace_with(const support::scratch_folder& folder, const std::string& bytes) {
    // The rename puts a different file under the name, where the cases that write cust.txt
    // directly stand for a change in place. ASSERT_EQ needs a function returning void, as this one
    // is.
    folder.write("cust.txt.new", bytes);
    ASSERT_EQ(std::rename(folder.file("cust.txt.new").c_str(), folder.file("cust.txt").c_str()), 0);
}

struct change_case {
    const char* what;
    std::function<void(const support::scratch_folder&)> change;
    // Empty stands for a search that succeeds without finding the customer, not for one that
    // fails.
    std::optional<customer_rec> found;  // of customer 2, after the change
};

const change_case change_cases[] = {
    {"nothing changed", [](const auto&) {}, customer_rec{"Bo Ng", 2, 7.25f}},
    {"a customer appended",
     [](const auto& f) {
         f.append("cust.txt", support::encode(customer_rec{"Di", 4, 1.0f}));
     },
     customer_rec{"Bo Ng", 2, 7.25f}},
    {"its record changed in place",
     [](const auto& f) {
         f.write("cust.txt", support::encode_all<customer_rec>(
                                 {{"Ann Lee", 1, 2.5f}, {"Bo Ngu", 2, 9.5f}, {"Cy Dee", 3, 0.5f}}));
     },
     customer_rec{"Bo Ngu", 2, 9.5f}},
    {"replaced with it corrected",
     [](const auto& f) {
         replace_with(f, support::encode_all<customer_rec>(
                             {{"Ann Lee", 1, 2.5f}, {"Bo Ngu", 2, 9.5f}, {"Cy Dee", 3, 0.5f}}));
     },
     customer_rec{"Bo Ngu", 2, 9.5f}},
    {"replaced without the customer before it",
     [](const auto& f) {
         // Customer 2 moves from offset 28 to 0, and offset 28 now holds customer 3.
         replace_with(
             f, support::encode_all<customer_rec>({{"Bo Ngu", 2, 9.5f}, {"Cy Dee", 3, 0.5f}}));
     },
     customer_rec{"Bo Ngu", 2, 9.5f}},
    // The record at its place still carries its number, but is no longer
    // the first to.
    {"replaced with an earlier record of its number",
     [](const auto& f) {
         replace_with(f, support::encode_all<customer_rec>(
                             {{"First", 2, 1.0f}, {"Second", 2, 2.0f}, {"Cy Dee", 3, 0.5f}}));
     },
     customer_rec{"First", 2, 1.0f}},
    {"replaced without it",
     [](const auto& f) {
         replace_with(
             f, support::encode_all<customer_rec>({{"Ann Lee", 1, 2.5f}, {"Cy Dee", 3, 0.5f}}));
     },
     std::nullopt},
    {"removed", [](const auto& f) { f.remove("cust.txt"); }, std::nullopt},
    {"cut short before it in place",
     [](const auto& f) { f.write("cust.txt", three.substr(0, 40)); }, std::nullopt},
    {"in place another number there and it at the end",
     [](const auto& f) {
         // Offset 28 now holds customer 5, so the number found there has to be checked even when
         // the file is the same; the search then has to go on to offset 84.
         f.write("cust.txt", support::encode_all<customer_rec>({{"Ann Lee", 1, 2.5f},
                                                                {"Eve", 5, 1.0f},
                                                                {"Cy Dee", 3, 0.5f},
                                                                {"Bo moved", 2, 3.0f}}));
     },
     customer_rec{"Bo moved", 2, 3.0f}},
};

// Gives the name as its text up to the terminator, so that EXPECT_EQ can compare whole records
// with those in the table; no customer stays no customer.
std::optional<customer_rec> as_rec(const std::optional<storage::customer>& c) {
    if (!c) return std::nullopt;
    return customer_rec{std::string(storage::name_text(c->name)), c->number, c->price};
}

class CustomerPlace : public test::in_scratch_folder {
  protected:
    // This find gives place_ the place that find_again starts from in the tests. A failed ASSERT
    // in SetUp keeps the test body from running, so no body goes on without it.
    void SetUp() override {
        folder_.write("cust.txt", three);
        storage::result<std::optional<storage::customer>> found = place_.find(2);
        ASSERT_TRUE(found.ok()) << storage::describe(found.error);
        ASSERT_EQ(as_rec(found.value), (customer_rec{"Bo Ng", 2, 7.25f}));
    }

    storage::customer_place place_;
};

// CustomerPlace is a gtest fixture already, so the parameter comes through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class CustomerPlaceAfter : public CustomerPlace,
                           public ::testing::WithParamInterface<change_case> {};

TEST_P(CustomerPlaceAfter, FindsTheFirstOfItsNumberNow) {
    // The change has to come after the find in SetUp and before find_again.
    GetParam().change(folder_);
    storage::result<std::optional<storage::customer>> again = place_.find_again();
    ASSERT_TRUE(again.ok()) << storage::describe(again.error);
    EXPECT_EQ(as_rec(again.value), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Changes, CustomerPlaceAfter, ::testing::ValuesIn(change_cases),
                         support::named_by_what{});

// The same file is read at the record's place alone: with every read(2)
// failing, only a search would fail.
TEST_F(CustomerPlace, AnUnchangedFileIsReadAtThePlaceAloneAReplacedOneSearched) {
    {
        // Lives for this block, so the replacement below is made with reads working again.
        test::failing_sys no_reads(test::op::read);
        storage::result<std::optional<storage::customer>> again = place_.find_again();
        ASSERT_TRUE(again.ok()) << storage::describe(again.error);
        EXPECT_EQ(as_rec(again.value), (customer_rec{"Bo Ng", 2, 7.25f}));
    }
    // The new file has the same bytes, so it is not a difference in contents that makes find_again
    // search here.
    replace_with(folder_, three);
    test::failing_sys no_reads(test::op::read);
    storage::result<std::optional<storage::customer>> again = place_.find_again();
    EXPECT_FALSE(again.ok());
    // The read error has to reach the caller: an empty result would pass for a customer who is
    // gone.
    EXPECT_EQ(again.error.err, EIO);
}

TEST_F(CustomerPlace, FindsNothingInAMissingFileOrWithoutTheNumber) {
    storage::customer_place other;
    storage::result<std::optional<storage::customer>> found = other.find(7);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value);
    // A missing cust.txt counts as one without customers: the result is ok and empty.
    folder_.remove("cust.txt");
    found = other.find(2);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value);
}

}  // namespace
