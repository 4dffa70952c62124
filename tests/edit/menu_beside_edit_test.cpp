// A bill being made in the menu while a correction comes between its two
// steps: the session sits at the units prompt (its bill number issued)
// when tessarin-edit runs. The bill then carries the customer as corrected,
// and a customer removed meanwhile gets no bill, the number staying used.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "edit_runs.hpp"
#include "support/case_name.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"

namespace {

using namespace edit_test;

// A test holds the session open with at_units_prompt, changes the folder, then releases the
// session with finish. The record files are read only after finish has seen the process end, so no
// write of the session is still under way when they are compared.
class BillBesideEdit : public ::testing::Test {
  protected:
    // The expected values rest on the register written here: it holds four bills, so the session's
    // bill gets number 5, and customers 2 and 3 are on file.
    void SetUp() override { make_register(folder_); }

    // A session that asks for a bill of customer and stops at the units.
    std::unique_ptr<support::child_process> at_units_prompt(int customer) {
        // The session works in the same folder that edit passes to run_edit, so both processes act
        // on one set of files.
        support::launch_options options{.argv = {TESSARIN_PROGRAM},
                                        .folder = folder_.path(),
                                        .env = {{"TESSARIN_CONFIG", login_.path()}}};
        auto session = std::make_unique<support::child_process>(options);
        // For customer 3 the keys after the login are "2\n3\n". No units are sent, so the program
        // stays waiting for input.
        session->send(login_.keys() + "2\n" + std::to_string(customer) + "\n");
        // Sending keys says nothing about how far the program has got. Waiting for the prompt
        // fixes the order; without it the edit could land before the bill number is issued. The
        // deadline bounds the wait if the prompt never comes.
        session->read_until(texts::units_prompt, 0, support::deadline_after(support::hang_limit));
        return session;
    }

    // Units "60" become the keys "60\n5\n": the first line completes the bill step and the 5 ends
    // the session. The returned screen text is taken after the exit, so it includes the outcome of
    // the bill.
    std::string finish(support::child_process& session, const std::string& units) {
        session.send(units + "\n5\n");
        support::exit_status end = session.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(end.exited_with(0)) << end.describe();
        return session.output();
    }

    // The edit has ended when this returns, so a second edit in the same test starts from the
    // files the first one left.
    void edit(const std::vector<std::string>& args) {
        support::run_result r = run_edit(args, folder_.path());
        ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    }

    support::scratch_folder folder_{"edit-menu"};
    support::login_settings_file login_;
};

TEST_F(BillBesideEdit, TheBillCarriesTheNameAndPriceOfTheCorrection) {
    auto session = at_units_prompt(2);
    edit({"rename", "2", "Jon Smith"});
    edit({"reprice", "2", "9.5"});
    const std::string screen = finish(*session, "60");
    EXPECT_TRUE(support::contains(screen, std::string(texts::generated) + "5")) << screen;
    const std::vector<support::bill_rec> bills = support::bills_in(folder_.contents("bill1.txt"));
    ASSERT_EQ(bills.size(), 5u);
    // The new bill is expected last, after the four old ones, and the size check above keeps
    // back() off an empty vector. 9.5 is exact in binary, so the typed price and 9.5f compare
    // equal without a tolerance.
    EXPECT_EQ(bills.back(), (support::bill_rec{5, 2, "Jon Smith", 9.5f, 60}));
}

TEST_F(BillBesideEdit, ACustomerRemovedMeanwhileGetsNoBillAndTheNumberStaysUsed) {
    auto session = at_units_prompt(3);
    edit({"remove", "3"});
    const std::string screen = finish(*session, "60");
    EXPECT_TRUE(support::contains(
        screen,
        "\n Error! Bill not generated; bill id 5 stays unused (customer 3 was removed "
        "meanwhile)."))
        << screen;
    EXPECT_FALSE(support::contains(screen, texts::generated_done)) << screen;
    // Comparing the raw bytes also catches a partial record appended at the end, not just a whole
    // extra bill.
    EXPECT_EQ(folder_.contents("bill1.txt"), support::encode_all(four_bills));
    EXPECT_EQ(folder_.contents("bi.txt"), "5");
}

// cust.txt replaced or taken away by other hands at the units prompt: the
// bill reads what is there then, wherever the customer's record now is.
struct replacement_case {
    const char* what;
    std::function<void(const support::scratch_folder&)> change;
    std::optional<support::customer_rec> billed;  // none: refused as removed
};

// The new content is written in full under another name and then takes the place of cust.txt in
// one rename. A session still reading through a handle opened earlier would see the old records
// and fail these cases.
void rename_over_customers(const support::scratch_folder& f,
                           const std::vector<support::customer_rec>& customers) {
    f.write("cust.txt.other", support::encode_all(customers));
    ASSERT_EQ(std::rename(f.file("cust.txt.other").c_str(), f.file("cust.txt").c_str()), 0);
}

// Customer 2 is the first record in one case and the third in the next, so no single remembered
// position finds it in both; the record has to be looked up by its number.
const replacement_case replacement_cases[] = {
    {"renamed over with it moved and corrected",
     [](const auto& f) {
         rename_over_customers(f, {{"Jon Smith", 2, 9.5f}, {"Cy Dee", 3, 0.5f}});
     },
     support::customer_rec{"Jon Smith", 2, 9.5f}},
    {"renamed over with a customer before it",
     [](const auto& f) {
         rename_over_customers(f,
                               {{"Al Bo", 0, 1.0f}, {"Ann Lee", 1, 2.5f}, {"Jon Smth", 2, 7.25f}});
     },
     support::customer_rec{"Jon Smth", 2, 7.25f}},
    {"renamed over without it",
     [](const auto& f) {
         rename_over_customers(f, {{"Ann Lee", 1, 2.5f}, {"Cy Dee", 3, 0.5f}});
     },
     std::nullopt},
    {"cust.txt removed", [](const auto& f) { f.remove("cust.txt"); }, std::nullopt},
};

// Every case gets its own fixture object and so a freshly made register; replacing cust.txt in one
// case does not reach the next.
class BillBesideReplacedCustomers : public BillBesideEdit,
                                    public ::testing::WithParamInterface<replacement_case> {};

TEST_P(BillBesideReplacedCustomers, TakesTheRecordThereOrIsRefused) {
    auto session = at_units_prompt(2);
    GetParam().change(folder_);
    const std::string screen = finish(*session, "60");
    std::vector<support::bill_rec> bills = support::bills_in(folder_.contents("bill1.txt"));
    if (!GetParam().billed) {
        EXPECT_TRUE(support::contains(
            screen,
            "\n Error! Bill not generated; bill id 5 stays unused (customer 2 was removed "
            "meanwhile)."))
            << screen;
        EXPECT_EQ(bills, four_bills);
    } else {
        EXPECT_TRUE(support::contains(screen, std::string(texts::generated) + "5")) << screen;
        const support::customer_rec& c = *GetParam().billed;
        ASSERT_EQ(bills.size(), 5u);
        EXPECT_EQ(bills.back(), (support::bill_rec{5, 2, c.name, c.price, 60}));
    }
    // Billed or refused, the counter ends at 5, because the number was issued before the units
    // prompt.
    EXPECT_EQ(folder_.contents("bi.txt"), "5");
}

INSTANTIATE_TEST_SUITE_P(Replacements, BillBesideReplacedCustomers,
                         ::testing::ValuesIn(replacement_cases), support::named_by_what{});

}  // namespace
