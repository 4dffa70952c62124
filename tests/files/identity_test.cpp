// Clerks as separate Unix users sharing a group and a folder. The files the
// programs replace (the counters, bill1.txt on a deletion, the file of
// tessarin-report -o and of tessarin-passwd -o) keep the old file's
// permission bits and group, and its owner where the process may set it,
// so one clerk's tight umask never shuts the others out; a bill file the
// clerk may not write is not rewritten, and a file whose group cannot be
// kept loses nothing. The runs are made as unprivileged users, which only root
// can start: elsewhere these tests are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/file_identity.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::bill_rec;
using support::contains;
using support::customer_rec;

// Users and groups no one on the machine has; they need no account.
const uid_t clerk_a = support::unnamed_id(1);
const uid_t clerk_b = support::unnamed_id(2);
const gid_t clerks = support::unnamed_id(0);
const gid_t strangers = support::unnamed_id(3);
constexpr uid_t root = 0;

const std::vector<bill_rec> three_bills = {
    {1, 1, "Ann Lee", 2.5f, 120}, {2, 2, "Bo Ng", 7.3f, 100}, {3, 1, "Ann Lee", 2.5f, 80}};

const std::string customers = support::encode_all<customer_rec>(
    {{"Ann Lee", 1, 2.5f}, {"Bo Ng", 2, 7.3f}, {"Cy Dee", 3, 0.5f}});
const std::string bills = support::encode_all(three_bills);
const std::string deletion_texts =
    std::string(texts::deleted) + "2" + std::string(texts::deleted_end);

using identity = support::file_identity;

class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as other users need root";
        // The folder belongs to the clerks' group, as a shared one would.
        data_.hand_to(root, clerks);
        ASSERT_EQ(::chmod(data_.path().c_str(), 0770), 0);
        // One settings file for all clerks: owner root, their group, 0640.
        const std::string& settings = login_.path();
        const std::string settings_folder = settings.substr(0, settings.rfind('/'));
        ASSERT_EQ(::chmod(settings_folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(settings.c_str(), root, clerks), 0);
        ASSERT_EQ(::chmod(settings.c_str(), 0640), 0);
    }

    void place(const char* name, const std::string& bytes, identity id) const {
        data_.write(name, bytes, id.mode);
        support::give_identity(data_.file(name), id);
    }

    identity identity_of(const char* name) const { return support::identity_of(data_.file(name)); }

    // A session of the clerk uid (root: std::nullopt) under that umask.
    support::run_result run(std::optional<uid_t> uid, mode_t umask, const std::string& keys) const {
        support::launch_options options{.argv = {TESSARIN_PROGRAM},
                                        .folder = data_.path(),
                                        .env = {{"TESSARIN_CONFIG", login_.path()}},
                                        .umask = umask};
        if (uid) {
            options.uid = uid;
            options.gid = clerks;
        }
        support::run_result r = support::run(options, login_.keys() + keys, support::hang_limit);
        EXPECT_TRUE(r.clean_exit()) << "it " << r.describe_end() << "; standard error:\n"
                                    << r.errors;
        return r;
    }

    // A helper program run by the clerk uid (root: std::nullopt) under that
    // umask, with input as its standard input.
    support::run_result run_helper(std::vector<std::string> argv, std::optional<uid_t> uid,
                                   mode_t umask, const std::string& input = "") const {
        support::launch_options options{
            .argv = std::move(argv), .folder = data_.path(), .umask = umask};
        if (uid) {
            options.uid = uid;
            options.gid = clerks;
        }
        return support::run(options, input, support::hang_limit);
    }

    support::scratch_folder data_{"shared"};
    support::login_settings_file login_;
};

TEST_F(SharedFolder, AfterOneClerksTightUmaskAnotherCanStillIssueNumbers) {
    const identity shared{0660, clerk_a, clerks};
    place("cust.txt", customers, shared);
    place("cus.txt", "3", shared);
    place("bill1.txt", bills, shared);
    place("bi.txt", "3", shared);

    support::run_result a = run(clerk_a, 077, "1\nDee Vo\n9.5\n2\n4\n55\n");
    EXPECT_TRUE(contains(a.output, std::string(texts::added) + "4")) << a.output;
    EXPECT_TRUE(contains(a.output, std::string(texts::generated) + "4")) << a.output;
    EXPECT_EQ(identity_of("cus.txt"), shared);
    EXPECT_EQ(identity_of("bi.txt"), shared);

    support::run_result b = run(clerk_b, 022, "1\nEve Ma\n2.5\n2\n5\n10\n");
    EXPECT_FALSE(contains(b.output, texts::error_mark)) << b.output;
    EXPECT_TRUE(contains(b.output, std::string(texts::added) + "5")) << b.output;
    EXPECT_TRUE(contains(b.output, std::string(texts::generated) + "5")) << b.output;
    // The second clerk cannot give the files back to the first: the owner
    // is theirs now, the group and bits the shared ones.
    EXPECT_EQ(identity_of("cus.txt"), (identity{0660, clerk_b, clerks}));
    EXPECT_EQ(identity_of("bi.txt"), (identity{0660, clerk_b, clerks}));
}

// A deletion that cannot keep the bill file as it is, or give its
// replacement the same group and bits, deletes nothing.
TEST_F(SharedFolder, ABillFileThatCannotBeReplacedAsItWasLosesNothing) {
    struct refused {
        const char* what;
        identity bill_file;
        const char* cause;
    };
    const refused cases[] = {
        {"the clerk may not write it", {0640, root, clerks}, "open bill1.txt: Permission denied"},
        // Anyone may write it, but the clerk is not in its group.
        {"its group cannot be kept",
         {0666, root, strangers},
         "chown temp.txt: Operation not permitted"},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.what);
        place("bill1.txt", bills, c.bill_file);
        support::run_result r = run(clerk_a, 022, "4\n2\n");
        EXPECT_TRUE(contains(
            r.output,
            std::string("\n Error! No bill deleted; bill1.txt is unchanged (") + c.cause + ")."))
            << r.output;
        EXPECT_FALSE(contains(r.output, texts::deleted_end)) << r.output;
        EXPECT_EQ(data_.contents("bill1.txt"), bills);
        EXPECT_EQ(identity_of("bill1.txt"), c.bill_file);
        EXPECT_FALSE(data_.exists("temp.txt"));
    }
}

TEST_F(SharedFolder, TheNewBillFileKeepsBitsAndGroup) {
    place("bill1.txt", bills, {0660, root, clerks});
    support::run_result r = run(clerk_a, 077, "4\n2\n");
    EXPECT_TRUE(contains(r.output, deletion_texts)) << r.output;
    EXPECT_EQ(data_.contents("bill1.txt"),
              support::encode_all<bill_rec>({three_bills[0], three_bills[2]}));
    EXPECT_EQ(identity_of("bill1.txt"), (identity{0660, clerk_a, clerks}));
}

TEST_F(SharedFolder, RunAsRootTheOwnersAreKeptToo) {
    const identity bill_file{0640, clerk_a, clerks};
    const identity counter{0660, clerk_b, clerks};
    place("cust.txt", customers, {0660, clerk_b, clerks});
    place("cus.txt", "3", counter);
    place("bill1.txt", bills, bill_file);
    support::run_result r = run(std::nullopt, 077, "1\nDee Vo\n9.5\n4\n2\n");
    EXPECT_TRUE(contains(r.output, std::string(texts::added) + "4")) << r.output;
    EXPECT_TRUE(contains(r.output, deletion_texts)) << r.output;
    EXPECT_EQ(identity_of("cus.txt"), counter);
    EXPECT_EQ(identity_of("bill1.txt"), bill_file);
}

// The outputs of the helper programs, run in the shared folder.
struct helper_output {
    const char* what;
    std::vector<std::string> argv;  // writes "out" in the folder
    std::string input;
    // The start of what the program writes there.
    std::string written;
};

const helper_output report_output{"tessarin-report -o",
                                  {TESSARIN_REPORT, "bills", "-O", "csv", "-o", "out"},
                                  "",
                                  "bill,customer,name,price,units,total\r\n1,1,Ann Lee,"};
const helper_output passwd_output{"tessarin-passwd -o",
                                  {TESSARIN_PASSWD, "-o", "out", "clerk"},
                                  "n3wPass\n",
                                  "# Tessarin login settings, made by tessarin-passwd.\n"
                                  "user = clerk\npassword_hash = $"};

TEST_F(SharedFolder, TheOutputsOfTheHelperProgramsKeepOwnerGroupAndBits) {
    struct replacement {
        const helper_output& program;
        std::optional<uid_t> by;  // std::nullopt: root
        identity before;
        identity after;
    };
    const replacement cases[] = {
        {report_output, clerk_a, {0660, clerk_b, clerks}, {0660, clerk_a, clerks}},
        {report_output, std::nullopt, {0640, clerk_b, clerks}, {0640, clerk_b, clerks}},
        // The office's settings, renewed by root, stay readable by the clerks.
        {passwd_output, std::nullopt, {0640, root, clerks}, {0640, root, clerks}},
        {passwd_output, std::nullopt, {0600, clerk_a, clerks}, {0600, clerk_a, clerks}},
        {passwd_output, clerk_a, {0640, clerk_a, clerks}, {0640, clerk_a, clerks}},
    };
    place("cust.txt", customers, {0660, root, clerks});
    place("bill1.txt", bills, {0660, root, clerks});
    for (const replacement& c : cases) {
        SCOPED_TRACE(std::string(c.program.what) + (c.by ? " by a clerk" : " by root"));
        place("out", "the old file", c.before);
        const support::run_result r = run_helper(c.program.argv, c.by, 077, c.program.input);
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << "; standard error:\n" << r.errors;
        EXPECT_TRUE(data_.contents("out").starts_with(c.program.written)) << data_.contents("out");
        EXPECT_EQ(identity_of("out"), c.after);
        EXPECT_EQ(data_.snapshot().size(), 3U) << support::describe(data_.snapshot());
    }
}

TEST_F(SharedFolder, AnOutputWhoseGroupCannotBeKeptStaysAsItWas) {
    place("cust.txt", customers, {0660, root, clerks});
    place("bill1.txt", bills, {0660, root, clerks});
    // The clerk's own file, but of a group the clerk is not in.
    const identity strange{0600, clerk_a, strangers};
    const struct {
        const helper_output& program;
        std::string error;
    } cases[] = {
        {report_output,
         "tessarin-report: out: cannot chown: Operation not permitted; out is unchanged\n"},
        {passwd_output, "tessarin-passwd: out: cannot keep its group " + std::to_string(strangers) +
                            ": Operation not permitted; out is unchanged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.what);
        place("out", "the old file", strange);
        const support::run_result r = run_helper(c.program.argv, clerk_a, 022, c.program.input);
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
        EXPECT_EQ(r.errors, c.error);
        EXPECT_EQ(data_.contents("out"), "the old file");
        EXPECT_EQ(identity_of("out"), strange);
        EXPECT_EQ(data_.snapshot().size(), 3U) << support::describe(data_.snapshot());
    }
}

// Files the program makes anew: in a folder its group shares (set-group-ID,
// group-writable, not writable by others) the group may read and write
// them whatever the umask, and they are the folder's group; elsewhere they
// get what the umask leaves of 0666.
TEST_F(SharedFolder, NewFilesAreTheGroupsOnlyInAFolderTheGroupShares) {
    struct made {
        const char* what;
        mode_t folder;
        std::optional<uid_t> clerk;  // std::nullopt: root, of group 0
        mode_t umask;
        mode_t file;
    };
    const made cases[] = {
        {"shared, umask 022", 02770, clerk_a, 022, 0664},
        {"shared, umask 077", 02770, clerk_b, 077, 0660},
        {"shared, made by root", 02770, std::nullopt, 022, 0664},
        {"shared, a group that may also enter", 02775, clerk_a, 027, 0660},
        {"not set-group-ID", 0770, clerk_a, 022, 0644},
        {"not set-group-ID, umask 077", 0770, clerk_a, 077, 0600},
        {"set-group-ID but only its owner may write", 02755, std::nullopt, 022, 0644},
        {"set-group-ID but anyone may write", 02777, std::nullopt, 077, 0600},
        {"set-group-ID, anyone may write, umask 022", 02777, clerk_a, 022, 0644},
    };
    for (const made& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"cust.txt", "cus.txt", "bill1.txt", "bi.txt"}) data_.remove(name);
        ASSERT_EQ(::chmod(data_.path().c_str(), c.folder), 0);
        support::run_result r = run(c.clerk, c.umask, "1\nDee Vo\n9.5\n2\n1\n55\n");
        EXPECT_TRUE(contains(r.output, std::string(texts::generated) + "1")) << r.output;
        const uid_t maker = c.clerk.value_or(root);
        for (const char* name : {"cust.txt", "cus.txt", "bill1.txt", "bi.txt"}) {
            EXPECT_EQ(identity_of(name), (identity{c.file, maker, clerks})) << name;
        }
    }
}

// tessarin-report check in a folder the clerks' group shares: a data file
// the group may not read and write shuts a clerk out, and is reported with
// its mend; in a folder that is not shared the same files are no finding.
TEST_F(SharedFolder, CheckFindsADataFileTheGroupMayNotUse) {
    place("cust.txt", customers, {0660, clerk_a, clerks});
    place("bill1.txt", bills, {0660, clerk_a, strangers});
    place("cus.txt", "3", {0640, clerk_a, clerks});
    place("bi.txt", "3", {0644, clerk_b, strangers});
    auto check = [&] {
        support::launch_options options{.argv = {TESSARIN_REPORT, "check"},
                                        .folder = data_.path(),
                                        .uid = clerk_a,
                                        .gid = clerks};
        return support::run(options, "", support::hang_limit);
    };
    const std::string shared = std::to_string(clerks);
    const std::string other = std::to_string(strangers);
    const std::string shut_out = "; a clerk of the group is shut out by it: `";
    ASSERT_EQ(::chmod(data_.path().c_str(), 02770), 0);  // install -d -m 2770 -g clerks
    const support::run_result found = check();
    EXPECT_EQ(found.output, "bill1.txt: the folder's group " + shared +
                                " may not read and write it (its group is " + other +
                                ", mode 0660)" + shut_out + "chgrp " + shared +
                                " bill1.txt` (its owner or root)\n"
                                "cus.txt: the folder's group " +
                                shared + " may not read and write it (mode 0640)" + shut_out +
                                "chmod g+rw cus.txt` (its owner or root)\n"
                                "bi.txt: the folder's group " +
                                shared + " may not read and write it (its group is " + other +
                                ", mode 0644)" + shut_out + "chgrp " + shared +
                                " bi.txt && chmod g+rw bi.txt` (its owner or root)\n");
    EXPECT_TRUE(found.status.exited_with(1)) << found.describe_end() << found.errors;

    ASSERT_EQ(::chmod(data_.path().c_str(), 0770), 0);
    const support::run_result unshared = check();
    EXPECT_EQ(unshared.output, "");
    EXPECT_TRUE(unshared.clean_exit()) << unshared.describe_end() << unshared.errors;
}

}  // namespace
