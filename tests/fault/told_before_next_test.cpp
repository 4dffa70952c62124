// With every answer piped in at once, a change's confirmation must be on the
// output before the next change touches a file, so that a crash can never
// leave a stored record nobody was told of (and a clerk then types it in
// again). tessarin_faulty is killed just before the first file call of the
// second change; what the first one said must already be out.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace fault {
namespace {

struct two_changes {
    const char* name;
    std::string first;   // the keys of the first change
    std::string second;  // those of the second
    std::string told;    // what the first one must have said
};

void PrintTo(const two_changes& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<two_changes>& cases() {
    static const std::vector<two_changes> all = {
        {"TwoRegistrations", "1\nDee Vo\n9.5\n", "1\nEve Ma\n2.5\n",
         std::string(texts::added) + "4"},
        {"RegistrationThenDeletion", "1\nDee Vo\n9.5\n", "4\n2\n", std::string(texts::added) + "4"},
        {"BillThenRegistration", "2\n2\n55\n", "1\nEve Ma\n2.5\n",
         std::string(texts::generated) + "4"},
        {"DeletionThenBill", "4\n2\n", "2\n1\n55\n",
         std::string(texts::deleted) + "2" + std::string(texts::deleted_end)},
    };
    return all;
}

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

support::folder_snapshot three_of_each() {
    using support::bill_rec;
    using support::customer_rec;
    std::string customers, bills;
    for (const customer_rec& c : {customer_rec{"Ann Lee", 1, 2.5f}, customer_rec{"Bo Ng", 2, 7.3f},
                                  customer_rec{"Cy Dee", 3, 0.5f}}) {
        customers += support::encode(c);
    }
    for (const bill_rec& b :
         {bill_rec{1, 1, "Ann Lee", 2.5f, 120}, bill_rec{2, 2, "Bo Ng", 7.3f, 100},
          bill_rec{3, 1, "Ann Lee", 2.5f, 80}}) {
        bills += support::encode(b);
    }
    return {{"cust.txt", customers}, {"cus.txt", "3"}, {"bill1.txt", bills}, {"bi.txt", "3"}};
}

class ToldBeforeTheNextChange : public ::testing::TestWithParam<two_changes> {
  protected:
    // Runs on the folder of three customers and three bills, the whole
    // input in the pipe before the program starts.
    support::run_result run(const std::string& keys, const std::string& at = "",
                            const std::string& kind = "") {
        data_.restore(three_of_each());
        logs_.remove("calls.log");
        support::launch_options options{.argv = {TESSARIN_FAULTY},
                                        .folder = data_.path(),
                                        .env = {{"TESSARIN_CONFIG", login().path()},
                                                {"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                                                {"TESSARIN_FAULT_AT", at},
                                                {"TESSARIN_FAULT_KIND", kind}},
                                        .whole_input = login().keys() + keys};
        return support::run(options, "");
    }

    std::size_t calls_made() const { return read_seam_log(logs_.file("calls.log")).size(); }

    support::scratch_folder data_{"told"};
    support::scratch_folder logs_{"told-log"};
};

TEST_P(ToldBeforeTheNextChange, FirstConfirmationIsOutWhenTheSecondChangeStarts) {
    const two_changes& c = GetParam();
    support::run_result first_alone = run(c.first);
    ASSERT_TRUE(support::contains(first_alone.output, c.told)) << "it said:\n"
                                                               << first_alone.output;
    const std::size_t first_calls = calls_made();
    support::run_result both = run(c.first + c.second);
    ASSERT_TRUE(both.clean_exit()) << both.describe_end();
    ASSERT_GT(calls_made(), first_calls) << "the second change made no file call";

    support::run_result killed =
        run(c.first + c.second, std::to_string(first_calls + 1), "kill-before");
    EXPECT_TRUE(killed.status.ended_by(SIGKILL)) << "it " << killed.describe_end();
    EXPECT_TRUE(support::contains(killed.output, c.told))
        << "the first change's confirmation was not out before the second began; it said:\n"
        << killed.output;
}

INSTANTIATE_TEST_SUITE_P(Pairs, ToldBeforeTheNextChange, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<two_changes>& test) {
                             return test.param.name;
                         });

}  // namespace
}  // namespace fault
