// A bill being made in the menu while a correction comes between its two
// steps: the session sits at the units prompt (its bill number issued)
// when tessarin-edit runs. The bill then carries the customer as corrected,
// and a customer removed meanwhile gets no bill, the number staying used.
#include <gtest/gtest.h>

#include <string>

#include "edit_runs.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"

namespace {

using namespace edit_test;

class BillBesideEdit : public ::testing::Test {
  protected:
    void SetUp() override { make_register(folder_); }

    // A session that asks for a bill of customer and stops at the units.
    std::unique_ptr<support::child_process> at_units_prompt(int customer) {
        support::launch_options options{.argv = {TESSARIN_PROGRAM},
                                        .folder = folder_.path(),
                                        .env = {{"TESSARIN_CONFIG", login_.path()}}};
        auto session = std::make_unique<support::child_process>(options);
        session->send(login_.keys() + "2\n" + std::to_string(customer) + "\n");
        session->read_until(texts::units_prompt, 0, support::deadline_after(support::hang_limit));
        return session;
    }

    std::string finish(support::child_process& session, const std::string& units) {
        session.send(units + "\n5\n");
        support::exit_status end = session.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(end.exited_with(0)) << end.describe();
        return session.output();
    }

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
    EXPECT_EQ(folder_.contents("bill1.txt"), support::encode_all(four_bills));
    EXPECT_EQ(folder_.contents("bi.txt"), "5");
}

}  // namespace
