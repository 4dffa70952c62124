// tessarin-report check in this process, with a read of the register
// failing part way through a file: the failure is said on standard error,
// the status is 1, and what was read before it is still checked; the check
// never passes for sound.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "captured_run.hpp"
#include "report_runs.hpp"
#include "support/scratch_folder.hpp"
#include "unit/failing_sys.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// More records than one read takes, so a later read fails part way
// through the file. With a fault: the second customer's number does not
// rise, which the first read holds.
void write_register(const support::scratch_folder& folder, bool with_fault) {
    std::vector<customer> customers;
    std::vector<bill> bills;
    for (std::int32_t n = 1; n <= 20000; ++n) {
        customers.push_back({n == 2 && with_fault ? 1 : n, "Ann Lee", 5.5f});
        bills.push_back({n, n == 2 && with_fault ? 1 : n, "Ann Lee", 5.5f, 10});
    }
    folder.write("cust.txt", report_test::customers_file(customers));
    folder.write("bill1.txt", report_test::bills_file(bills));
    folder.write("cus.txt", "20000");
    folder.write("bi.txt", "20000");
}

class CheckReadError : public ::testing::Test {
  protected:
    support::scratch_folder folder_{"check-read"};
    support::current_folder_change here_{folder_.path()};
};

const std::string not_rising =
    "cust.txt: record 2 carries customer number 1, not above the 1 before it";

TEST_F(CheckReadError, IsSaidWithStatusOneAndWhatWasReadIsStillChecked) {
    struct {
        const char* where;
        int nth;  // the read of the register that fails, and every later one
        const char* said;
    } cases[] = {
        // cus.txt is read first (its number and the end of the file).
        {"the second block of cust.txt", 4, "tessarin-report: cust.txt: cannot read: "},
        {"the second block of bill1.txt", 7, "tessarin-report: bill1.txt: cannot read: "},
    };
    for (bool with_fault : {false, true}) {
        write_register(folder_, with_fault);
        // Without a failure: sound, or that one finding.
        report_test::captured_run whole({"tessarin-report", "check"});
        EXPECT_EQ(whole.run(), with_fault ? 1 : 0);
        EXPECT_EQ(whole.errors, "");
        EXPECT_EQ(whole.output.starts_with(not_rising), with_fault) << whole.output;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (with_fault ? ", with a fault" : ", sound"));
            report_test::captured_run check({"tessarin-report", "check"});
            int status = 0;
            {
                test::failing_sys failing(test::op::read, c.nth, EIO);
                status = check.run();
            }
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(check.errors.starts_with(std::string(c.said) +
                                                 "Input/output error; the check is incomplete\n"))
                << check.errors;
            EXPECT_EQ(check.output.starts_with(not_rising), with_fault) << check.output;
        }
    }
}

}  // namespace
