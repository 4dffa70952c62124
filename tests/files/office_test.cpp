// An office of several clerks, set up as the README and tessarin(1) say: a
// shared data folder of the clerks' group (set-group-ID, mode 2770), the
// settings in a folder only root may change, root:GROUP 0640, naming the
// shared folder in their folder line, and named by TESSARIN_CONFIG. Two
// clerks who are separate users of that group, each with their own umask
// and each starting the program in their home folder, register, bill and
// delete each other's bills in the one folder; the password is renewed as
// the README says and both still log in and work there; settings left in
// the shared folder, the old way, are refused. The runs are made as
// unprivileged users, which only root can start: elsewhere this test is
// skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/child_process.hpp"
#include "support/file_identity.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::contains;

// Users and a group no one on the machine has; they need no account.
const uid_t anna = support::unnamed_id(1);
const uid_t bert = support::unnamed_id(2);
const gid_t clerks = support::unnamed_id(0);

const support::login office{"clerk", "0ffice"};
const support::login renewed{"clerk", "N3wPass"};

using identity = support::file_identity;

using support::identity_of;

class Office : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as other users need root";
        // The scratch folder stands for the machine's root: the clerks
        // must be able to pass through it.
        ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(root_.make_folder("home").c_str(), 0755), 0);
        for (uid_t clerk : {anna, bert}) {
            const std::string home = home_of(clerk);
            ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
            ASSERT_EQ(::chown(home.c_str(), clerk, clerks), 0);
        }
    }

    std::string home_of(uid_t clerk) const {
        return root_.path() + "/home/" + std::to_string(clerk);
    }

    // The set-up as root types it.
    void set_up_the_office() const {
        as_root("install -d -m 2770 -g " + group_ + " " + shared_ + "\n" + "install -d -m 755 " +
                    settings_folder_ + "\n" + "tessarin-passwd -o " + settings_ + " --folder " +
                    shared_ + " clerk\n" + "chgrp " + group_ + " " + settings_ + "\n" +
                    "chmod 640 " + settings_ + "\n",
                office.password + "\n");
    }

    // Commands of the set-up, as root types them.
    void as_root(const std::string& commands, const std::string& input = "") const {
        support::run_result r =
            support::run({.argv = {"/bin/sh", "-ec", commands},
                          .env = {{"PATH", std::string(TESSARIN_BIN) + ":/usr/bin:/bin"}}},
                         input, support::hang_limit);
        ASSERT_TRUE(r.clean_exit()) << commands << "\n" << r.describe_end() << "\n" << r.errors;
    }

    support::run_result session(uid_t clerk, mode_t umask, const support::login& who,
                                const std::string& keys, bool named = true) const {
        support::launch_options options{.argv = {TESSARIN_PROGRAM},
                                        .folder = home_of(clerk),
                                        .umask = umask,
                                        .uid = clerk,
                                        .gid = clerks};
        if (named) options.env = {{"TESSARIN_CONFIG", settings_}};
        support::run_result r = support::run(options, who.keys() + keys, support::hang_limit);
        EXPECT_TRUE(r.clean_exit()) << "it " << r.describe_end() << "; standard error:\n"
                                    << r.errors;
        EXPECT_FALSE(contains(r.output, texts::error_mark)) << r.output;
        EXPECT_TRUE(support::snapshot_of(home_of(clerk)).empty()) << "the register is elsewhere";
        return r;
    }

    support::scratch_folder root_{"office"};
    const std::string shared_ = root_.path() + "/srv/tessarin";
    const std::string settings_folder_ = root_.path() + "/etc/tessarin";
    const std::string settings_ = settings_folder_ + "/tessarin.conf";
    const std::string group_ = std::to_string(clerks);
};

std::string registration(const char* name) {
    return std::string("1\n") + name + "\n2.5\n";
}

std::string bill_for(int customer, int units) {
    return "2\n" + std::to_string(customer) + "\n" + std::to_string(units) + "\n";
}

std::string deletion_of(int bill) {
    return "4\n" + std::to_string(bill) + "\n";
}

std::string deleted(int bill) {
    return std::string(texts::deleted) + std::to_string(bill) + std::string(texts::deleted_end);
}

TEST_F(Office, TwoClerksShareOneFolderAndOneLogin) {
    set_up_the_office();

    support::run_result a =
        session(anna, 022, office, registration("Ann Lee") + bill_for(1, 120) + "5\n");
    EXPECT_TRUE(contains(a.output, std::string(texts::added) + "1")) << a.output;
    EXPECT_TRUE(contains(a.output, std::string(texts::generated) + "1")) << a.output;

    support::run_result b =
        session(bert, 022, office, registration("Bo Ng") + bill_for(2, 80) + deletion_of(1));
    EXPECT_TRUE(contains(b.output, std::string(texts::added) + "2")) << b.output;
    EXPECT_TRUE(contains(b.output, std::string(texts::generated) + "2")) << b.output;
    EXPECT_TRUE(contains(b.output, deleted(1))) << b.output;

    // Anna again, now with a tight umask: the others are not shut out.
    support::run_result a2 =
        session(anna, 077, office, deletion_of(2) + registration("Cy Dee") + bill_for(3, 10));
    EXPECT_TRUE(contains(a2.output, deleted(2))) << a2.output;
    EXPECT_TRUE(contains(a2.output, std::string(texts::added) + "3")) << a2.output;
    EXPECT_TRUE(contains(a2.output, std::string(texts::generated) + "3")) << a2.output;
    support::run_result b2 = session(bert, 022, office, deletion_of(3) + bill_for(1, 5));
    EXPECT_TRUE(contains(b2.output, deleted(3))) << b2.output;
    EXPECT_TRUE(contains(b2.output, std::string(texts::generated) + "4")) << b2.output;
    for (const char* name : {"cust.txt", "cus.txt", "bill1.txt", "bi.txt"}) {
        const identity found = identity_of(shared_ + "/" + name);
        EXPECT_EQ(found.group, clerks) << name;
        EXPECT_EQ(found.mode & 0660, 0660u) << name;
    }

    // The password renewed as root; the file stays the office's, and so
    // does the register its folder line names.
    as_root("tessarin-passwd -o " + settings_ + " clerk\n", renewed.password + "\n");
    EXPECT_EQ(identity_of(settings_), (identity{0640, 0, clerks}));
    int next_bill = 5;
    for (uid_t clerk : {anna, bert}) {
        support::run_result r = session(clerk, 022, renewed, bill_for(1, 7) + "5\n");
        EXPECT_TRUE(contains(r.output, texts::welcome)) << r.output;
        EXPECT_TRUE(contains(r.output, std::string(texts::generated) + std::to_string(next_bill++)))
            << r.output;
    }

    // Settings in the shared folder, as offices once kept them: any clerk
    // could put another file in their place.
    const std::string old_place = shared_ + "/tessarin.conf";
    as_root("cp " + settings_ + " " + old_place + "\nchgrp " + group_ + " " + old_place +
            "\nchmod 640 " + old_place + "\n");
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named by TESSARIN_CONFIG" : "found in the working folder");
        support::launch_options options{
            .argv = {TESSARIN_PROGRAM}, .folder = shared_, .uid = anna, .gid = clerks};
        const std::string path = named ? shared_ + "/tessarin.conf" : "tessarin.conf";
        if (named) options.env = {{"TESSARIN_CONFIG", path}};
        support::run_result r = support::run(options, renewed.keys() + "5\n", support::hang_limit);
        EXPECT_EQ(r.output.rfind("\n Tessarin cannot start: " + path + ": its folder " + shared_ +
                                     " may be changed by its group (mode 2770), so another "
                                     "settings file could be put in its place.\n",
                                 0),
                  0u)
            << r.output;
        EXPECT_TRUE(contains(r.output, "   mv " + path + " ")) << r.output;
        EXPECT_FALSE(contains(r.output, texts::user_prompt)) << r.output;
    }
}

// A clerk renewing settings whose group they are not in cannot give the
// new file that group: the old file stays, and the clerk is told why.
TEST_F(Office, ARenewalThatCannotKeepTheGroupLeavesTheOldFile) {
    const gid_t strangers = support::unnamed_id(3);
    const std::string folder = root_.make_folder("anna");
    ASSERT_EQ(::chown(folder.c_str(), anna, clerks), 0);
    const std::string path = folder + "/tessarin.conf";
    const std::string old_text = support::login_settings_text(office);
    support::write_login_settings(path, old_text);
    ASSERT_EQ(::chown(path.c_str(), anna, strangers), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    support::run_result r =
        support::run({.argv = {TESSARIN_BIN "/tessarin-passwd", "-o", path, "clerk"},
                      .uid = anna,
                      .gid = clerks},
                     renewed.password + "\n", support::hang_limit);
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, "tessarin-passwd: " + path + ": cannot keep its group " +
                            std::to_string(strangers) + ": Operation not permitted; " + path +
                            " is unchanged\n");
    EXPECT_EQ(root_.contents("anna/tessarin.conf"), old_text);
    EXPECT_EQ(identity_of(path), (identity{0640, anna, strangers}));
    // And no temporary file beside it.
    const auto entries = std::distance(std::filesystem::directory_iterator(folder),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1);
}

// A bill file put back by root from elsewhere keeps root's group and its
// 0644: the clerks are shut out of it. tessarin-report check says so, with
// the mend, and the mend as root makes the folder sound.
TEST_F(Office, CheckFindsADataFileOfAnotherGroupAndItsMendWorks) {
    set_up_the_office();
    session(anna, 022, office, registration("Ann Lee") + bill_for(1, 120) + "5\n");
    as_root("cp " + shared_ + "/bill1.txt " + root_.path() + "/backup\n" + "rm " + shared_ +
            "/bill1.txt\n" + "umask 022\n" + "cp " + root_.path() + "/backup " + shared_ +
            "/bill1.txt\n" + "chgrp 0 " + shared_ + "/bill1.txt\n");
    auto check = [&] {
        return support::run(
            {.argv = {TESSARIN_REPORT, "check"}, .folder = shared_, .uid = bert, .gid = clerks}, "",
            support::hang_limit);
    };
    const support::run_result found = check();
    const std::string mend = "chgrp " + group_ + " bill1.txt && chmod g+rw bill1.txt";
    EXPECT_EQ(found.output, "bill1.txt: the folder's group " + group_ +
                                " may not read and write it (its group is root, mode 0644); a "
                                "clerk of the group is shut out by it: `" +
                                mend + "` (its owner or root)\n");
    EXPECT_TRUE(found.status.exited_with(1)) << found.describe_end() << found.errors;

    as_root("cd " + shared_ + "\n" + mend + "\n");
    const support::run_result sound = check();
    EXPECT_EQ(sound.output, "");
    EXPECT_TRUE(sound.clean_exit()) << sound.describe_end() << sound.errors;
    support::run_result b = session(bert, 022, office, deletion_of(1));
    EXPECT_TRUE(contains(b.output, deleted(1))) << b.output;
}

}  // namespace
