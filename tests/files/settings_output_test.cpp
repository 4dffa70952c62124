// tessarin-passwd -o through a symbolic link: the file the link leads to is
// replaced whole, in its own folder, and the link stays; a run that fails
// leaves that file as it was; a link to standard output is written as a
// stream, and nothing is made beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

// Matched only as a prefix: it stops at the `$` that begins the hash, so no test depends on the
// rest. old_settings has no such heading, so a file left unreplaced cannot match.
const std::string settings_start =
    "# Tessarin login settings, made by tessarin-passwd.\nuser = clerk\npassword_hash = $";

// The link and its target sit in different folders, so a file left over beside either one shows up
// in that folder's count.
class SettingsThroughALink : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.make_folder("etc");
        folder_.write("etc/office.conf", old_settings, 0640);
        // The link's text is relative and resolves from the folder that holds the link, here
        // giving etc/office.conf under folder_.
        ASSERT_EQ(::symlink("etc/office.conf", folder_.file("tessarin.conf").c_str()), 0);
    }

    // A relative output name resolves in folder_, where the program runs; input is what it reads
    // as the password.
    support::run_result run(const std::string& output, const std::string& input) const {
        const support::launch_options options{.argv = {TESSARIN_PASSWD, "-o", output, "clerk"},
                                              .folder = folder_.path()};
        return support::run(options, input, support::hang_limit);
    }

    // The link as it was, and nothing new beside it or beside its target.
    void expect_the_link_and_nothing_beside() const {
        const support::folder_snapshot top = folder_.snapshot();
        // The two entries are etc and tessarin.conf. What lies inside etc is not counted here,
        // hence the second snapshot.
        EXPECT_EQ(top.size(), 2U) << support::describe(top);
        EXPECT_EQ(top.at("tessarin.conf"), support::file_entry::link_to("etc/office.conf"));
        const support::folder_snapshot etc = support::snapshot_of(folder_.file("etc"));
        EXPECT_EQ(etc.size(), 1U) << support::describe(etc);
    }

    support::scratch_folder folder_{"passwd-link"};
    const std::string old_settings = "user = clerk\npassword_hash = old\n";
};

TEST_F(SettingsThroughALink, ReplaceTheFileItLeadsToAndKeepTheLink) {
    const support::run_result r = run("tessarin.conf", "n3wPass\n");
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << "; standard error:\n" << r.errors;
    const std::string written = folder_.contents("etc/office.conf");
    EXPECT_TRUE(written.starts_with(settings_start)) << written;
    struct stat st {};
    ASSERT_EQ(::stat(folder_.file("etc/office.conf").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits: a regular file's 0100640 becomes
    // 0640, the mode SetUp gave it.
    EXPECT_EQ(st.st_mode & 07777, 0640U) << "bits the settings trust accepts are kept";
    expect_the_link_and_nothing_beside();
}

TEST_F(SettingsThroughALink, ThatFailLeaveTheFileItLeadsTo) {
    // Empty input means end of file before any password.
    const support::run_result r = run("tessarin.conf", "");
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, "tessarin-passwd: no password read\n");
    EXPECT_EQ(folder_.contents("etc/office.conf"), old_settings);
    expect_the_link_and_nothing_beside();
}

TEST_F(SettingsThroughALink, ToNothingAreRefusedBeforeThePassword) {
    // This leaves the link dangling. A password is still supplied, so the failure can only come
    // from the link, and etc must stay empty, which rules out the shared helper with its count of
    // one.
    folder_.remove("etc/office.conf");
    const support::run_result r = run("tessarin.conf", "n3wPass\n");
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-passwd: tessarin.conf: is a link to a file that does not exist; nothing "
              "written\n");
    EXPECT_TRUE(support::snapshot_of(folder_.file("etc")).empty());
}

TEST(SettingsToStandardOutput, ThroughItsLinkAreWrittenAsAStream) {
    support::scratch_folder folder("passwd-stdout");
    const support::launch_options options{.argv = {TESSARIN_PASSWD, "-o", "/dev/stdout", "clerk"},
                                          .folder = folder.path()};
    const support::run_result r = support::run(options, "n3wPass\n", support::hang_limit);
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << "; standard error:\n" << r.errors;
    EXPECT_TRUE(r.output.starts_with(settings_start)) << r.output;
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could never report a link.
    ASSERT_EQ(::lstat("/dev/stdout", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "/dev/stdout is no longer a link";
}

}  // namespace
