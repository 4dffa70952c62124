// Clerks as separate Unix users sharing a group and a set-group-ID folder:
// the files tessarin-edit replaces keep their permission bits and group,
// and their owner where the process may set it (root), whatever the
// clerk's umask; a bill file the clerk may not write is not replaced, and
// nothing is. The runs are made as unprivileged users, which only root can
// start: elsewhere these tests are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "edit_runs.hpp"
#include "support/case_name.hpp"
#include "support/file_identity.hpp"

namespace {

using namespace edit_test;

// Users and groups no one on the machine has; they need no account.
const uid_t clerk_a = support::unnamed_id(1);
const uid_t clerk_b = support::unnamed_id(2);
const gid_t clerks = support::unnamed_id(0);
const gid_t strangers = support::unnamed_id(3);
constexpr uid_t root = 0;

using identity = support::file_identity;

class EditSharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as other users need root";
        // Shared by the clerks' group: set-group-ID, theirs to write, not others'.
        data_.hand_to(root, clerks);
        ASSERT_EQ(::chmod(data_.path().c_str(), 02770), 0);
    }

    void place(const char* name, const std::string& bytes, identity id) const {
        data_.write(name, bytes, id.mode);
        support::give_identity(data_.file(name), id);
    }

    identity identity_of(const char* name) const { return support::identity_of(data_.file(name)); }

    support::run_result edit_as(std::optional<uid_t> uid, mode_t umask,
                                const std::vector<std::string>& args) const {
        support::launch_options options = edit_options(args, data_.path());
        options.umask = umask;
        if (uid) {
            options.uid = uid;
            options.gid = clerks;
        }
        return support::run(options, "", support::hang_limit);
    }

    support::scratch_folder data_{"edit-shared"};
};

TEST_F(EditSharedFolder, AClerksTightUmaskLeavesTheFilesTheGroups) {
    const identity shared{0660, clerk_a, clerks};
    place("cust.txt", support::encode_all(three_customers), shared);
    place("bill1.txt", support::encode_all(four_bills), shared);
    support::run_result r = edit_as(clerk_b, 077, {"rename", "2", "Jon Smith"});
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    // Only root may give a file away: the clerk who replaced it owns it.
    const identity replaced{0660, clerk_b, clerks};
    EXPECT_EQ(identity_of("cust.txt"), replaced);
    EXPECT_EQ(identity_of("bill1.txt"), replaced);
    EXPECT_EQ(support::customers_in(data_.contents("cust.txt"))[1].name, "Jon Smith");
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt"))[0].name, "Jon Smith");
    // And the other clerk goes on with them.
    support::run_result other = edit_as(clerk_a, 022, {"reprice", "2", "8", "--bills"});
    ASSERT_TRUE(other.clean_exit()) << other.errors;
    EXPECT_EQ(identity_of("cust.txt"), (identity{0660, clerk_a, clerks}));
}

TEST_F(EditSharedFolder, RootKeepsOwnerGroupAndBits) {
    const identity customers_id{0640, clerk_a, strangers};
    const identity bills_id{0604, clerk_b, clerks};
    place("cust.txt", support::encode_all(three_customers), customers_id);
    place("bill1.txt", support::encode_all(four_bills), bills_id);
    support::run_result r = edit_as(std::nullopt, 077, {"rename", "2", "Jon Smith"});
    ASSERT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(identity_of("cust.txt"), customers_id);
    EXPECT_EQ(identity_of("bill1.txt"), bills_id);
}

TEST_F(EditSharedFolder, ABillFileTheClerkMayNotWriteIsNotReplacedNorAnythingElse) {
    place("cust.txt", support::encode_all(three_customers), {0660, clerk_a, clerks});
    place("bill1.txt", support::encode_all(four_bills), {0640, clerk_a, clerks});
    const support::folder_snapshot before = data_.snapshot();
    support::run_result r = edit_as(clerk_b, 022, {"rename", "2", "Jon Smith"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-edit: bill1.txt: cannot open: Permission denied; nothing changed\n");
    EXPECT_EQ(data_.snapshot(), before);
    // A correction that leaves the bills alone goes on.
    support::run_result price = edit_as(clerk_b, 022, {"reprice", "2", "8"});
    EXPECT_TRUE(price.clean_exit()) << price.errors;
}

// A file the clerk may not write stands in no correction that leaves it
// as it is: the other file is corrected, that one not touched.
struct unwritable_case {
    const char* what;
    mode_t customers_mode, bills_mode;
    std::vector<support::customer_rec> customers;
    std::vector<std::string> args;
    std::string said;
    std::vector<support::customer_rec> customers_after;
    std::vector<support::bill_rec> bills_after;
};

std::vector<support::bill_rec> renamed_bills(const char* name) {
    std::vector<support::bill_rec> bills = four_bills;
    for (support::bill_rec& b : bills) {
        if (b.cid == 2) b.name = name;
    }
    return bills;
}

const unwritable_case unwritable_cases[] = {
    {"a customer without bills beside unwritable bills",
     0660,
     0640,
     three_customers,
     {"rename", "3", "Cy Day"},
     "customer 3: name \"Cy Dee\" -> \"Cy Day\"; 0 bills\n",
     {three_customers[0], three_customers[1], {"Cy Day", 3, 0.5f}},
     four_bills},
    {"bills finished beside unwritable customers",
     0640,
     0660,
     {three_customers[0], {"Jon Smith", 2, 7.25f}, three_customers[2]},
     {"rename", "2", "Jon Smith"},
     "customer 2: name already \"Jon Smith\"; renamed 3 bills\n",
     {three_customers[0], {"Jon Smith", 2, 7.25f}, three_customers[2]},
     renamed_bills("Jon Smith")},
};

class EditBesideUnwritable : public EditSharedFolder,
                             public ::testing::WithParamInterface<unwritable_case> {};

TEST_P(EditBesideUnwritable, CorrectsTheOtherFileOnly) {
    const unwritable_case& c = GetParam();
    place("cust.txt", support::encode_all(c.customers), {c.customers_mode, clerk_a, clerks});
    place("bill1.txt", support::encode_all(four_bills), {c.bills_mode, clerk_a, clerks});
    const identity customers_before = identity_of("cust.txt");
    const identity bills_before = identity_of("bill1.txt");
    support::run_result r = edit_as(clerk_b, 022, c.args);
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    EXPECT_EQ(r.output, c.said);
    EXPECT_EQ(support::customers_in(data_.contents("cust.txt")), c.customers_after);
    EXPECT_EQ(support::bills_in(data_.contents("bill1.txt")), c.bills_after);
    // The file that may not be written is the one it was
    // (one replaced by this clerk would be the clerk's).
    EXPECT_EQ(identity_of(c.customers_mode == 0640 ? "cust.txt" : "bill1.txt"),
              c.customers_mode == 0640 ? customers_before : bills_before);
}

INSTANTIATE_TEST_SUITE_P(Edit, EditBesideUnwritable, ::testing::ValuesIn(unwritable_cases),
                         support::named_by_what{});

}  // namespace
