// The menu's actions driven in the process, each through a session of its
// own over descriptors the test holds: the dialogue it writes, the files it
// leaves, and whether it lets the run go on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "console/input.hpp"
#include "console/output.hpp"
#include "console/session.hpp"
#include "fixtures.hpp"
#include "operations/operations.hpp"
#include "support/case_name.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/unique_fd.hpp"

namespace {

using support::bill_rec;
using support::customer_rec;

// One run of an action: the records on disk beforehand, the answers typed, and the exact dialogue
// and records expected afterwards. An empty list of records beforehand means that the file does
// not exist at all.
struct action_case {
    const char* what;
    void (*action)(const console::session&);
    std::vector<customer_rec> customers;  // before
    std::vector<bill_rec> bills;          // before
    std::string answers;
    std::string said;
    std::vector<customer_rec> customers_after;
    std::vector<bill_rec> bills_after;
    bool stopped;  // no further answer is taken
};

// These records must stay above action_cases. Objects in one source file are initialised in order,
// and the table copies them.
const customer_rec ann{"Ann Lee", 1, 5.5F};
const bill_rec ann_bill{1, 1, "Ann Lee", 5.5F, 120};
const bill_rec bob_bill{2, 2, "Bob", 2.0F, 3};

// Joins the program's texts and the literal values into the one string that the screen must show.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string all;
    for (std::string_view p : parts) all += p;
    return all;
}

// The stopped column separates two kinds of failure. A refused number or an unknown customer stops
// the input, whereas a missing bill is only reported. With customer 9 the answer 120 is never
// asked for, so no units prompt appears in the dialogue. The bill case types just 1 and 120, so
// the name and price in ann_bill have to come from the customer's record; 5.5 times 120 gives the
// 660 that the display case shows.
const action_case action_cases[] = {
    {"registration",
     operations::add_customer,
     {},
     {},
     "Ann Lee\n5.5\n",
     cat({texts::name_prompt, texts::price_prompt, texts::added, "1"}),
     {ann},
     {},
     false},
    {"registration with a decimal comma",
     operations::add_customer,
     {},
     {},
     "Ann Lee\n5,75\n",
     cat({texts::name_prompt, texts::price_prompt, texts::refused, "5,75", texts::not_stored}),
     {},
     {},
     true},
    {"bill for a customer not registered",
     operations::generate_bill,
     {ann},
     {},
     "9\n120\n",
     cat({texts::customer_prompt, texts::no_customer, "9 exist."}),
     {ann},
     {},
     true},
    {"bill",
     operations::generate_bill,
     {ann},
     {},
     "1\n120\n",
     cat({texts::customer_prompt, texts::units_prompt, texts::generated, "1"}),
     {ann},
     {ann_bill},
     false},
    {"display",
     operations::display_bill,
     {ann},
     {ann_bill},
     "1\n1\n",
     cat({texts::customer_prompt, texts::show_prompt, texts::bill, texts::line_id, "1",
          texts::line_name, "Ann Lee", texts::line_customer, "1", texts::line_price, "5.500000",
          texts::line_units, "120", texts::line_total, "660.000000"}),
     {ann},
     {ann_bill},
     false},
    {"deletion",
     operations::delete_bill,
     {ann},
     {ann_bill, bob_bill},
     "1\n",
     cat({texts::delete_prompt, texts::deleted, "1", texts::deleted_end}),
     {ann},
     {bob_bill},
     false},
    {"deletion of a bill that is not there",
     operations::delete_bill,
     {},
     {bob_bill},
     "7\n",
     cat({texts::delete_prompt, texts::no_such_bill, "7  exist."}),
     {},
     {bob_bill},
     false},
};

class MenuAction : public test::in_scratch_folder,
                   public ::testing::WithParamInterface<action_case> {};

TEST_P(MenuAction, SpeaksThroughItsSessionAndLeavesTheFiles) {
    const action_case& c = GetParam();
    if (!c.customers.empty()) folder_.write("cust.txt", support::encode_all(c.customers));
    if (!c.bills.empty()) folder_.write("bill1.txt", support::encode_all(c.bills));
    support::unique_fd answers(test::input_fd(c.answers));
    // A file in memory takes the whole dialogue without a reader, where a pipe could fill up and
    // block the action.
    support::unique_fd screen(::memfd_create("screen", MFD_CLOEXEC));
    ASSERT_GE(answers.get(), 0);
    ASSERT_GE(screen.get(), 0);
    console::input in(answers.get());
    console::output out(screen.get());

    c.action(console::session{in, out});
    // Output may still be held in the buffer, so it has to go out before the screen is read back.
    out.flush();

    ASSERT_FALSE(out.failed());
    // The 64 spare bytes let surplus output show up in the comparison instead of being cut off at
    // the expected length.
    std::string said(c.said.size() + 64, '\0');
    // Reads from offset 0 whatever the file position is, which the writes have moved to the end.
    const ssize_t n = ::pread(screen.get(), said.data(), said.size(), 0);
    ASSERT_GE(n, 0);
    said.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(said, c.said);
    // A missing file counts as one without records, so an empty expectation accepts either.
    EXPECT_EQ(support::customers_in(folder_.read("cust.txt").value_or("")), c.customers_after);
    EXPECT_EQ(support::bills_in(folder_.read("bill1.txt").value_or("")), c.bills_after);
    EXPECT_EQ(in.stopped(), c.stopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuAction, ::testing::ValuesIn(action_cases),
                         support::named_by_what{});

}  // namespace
