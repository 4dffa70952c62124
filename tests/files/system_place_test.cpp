// The system settings: read when neither TESSARIN_CONFIG nor a tessarin.conf
// in the working folder names the settings, so that a session that sets no
// variable (cron, ssh, sudo) finds them. Test builds have them in their own
// build folder; these tests put a file there and take it away again, and
// never touch the machine's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::contains;

const std::string system_path = TESSARIN_SYSTEM_SETTINGS;
const std::string system_folder = system_path.substr(0, system_path.rfind('/'));

const support::login office{"office", "0ffice"};
const support::login clerk{"clerk", "s3cret"};

class SystemSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system_path.rfind(TESSARIN_BUILD_FOLDER "/", 0) != 0)
            GTEST_SKIP() << system_path << " is not in this build's folder";
        own_folder_ = true;
        ASSERT_TRUE(::mkdir(system_folder.c_str(), 0755) == 0 || errno == EEXIST);
        ASSERT_EQ(::chmod(system_folder.c_str(), 0755), 0);
        support::write_login_settings(system_path, support::login_settings_text(office));
        placed_ = true;
    }
    void TearDown() override {
        if (placed_) {
            EXPECT_EQ(::unlink(system_path.c_str()), 0);
        }
        // A skipped test leaves the machine's own folder alone.
        if (own_folder_) {
            EXPECT_EQ(::chmod(system_folder.c_str(), 0755), 0);
        }
    }

    // A piped run: a refused login or settings error ends it with status 1.
    support::run_result run(const support::login& who, bool welcomed,
                            std::vector<std::pair<std::string, std::string>> env = {}) const {
        support::run_result r =
            support::run({.argv = {TESSARIN_PROGRAM}, .folder = data_.path(), .env = env},
                         who.keys() + "5\n", support::hang_limit);
        EXPECT_TRUE(r.status.exited_with(welcomed ? 0 : 1)) << "it " << r.describe_end();
        return r;
    }

    bool own_folder_ = false;
    bool placed_ = false;
    support::scratch_folder data_{"system"};
};

TEST_F(SystemSettings, AreReadWhenNothingElseNamesSettings) {
    const std::string first = run(office, true).output;
    EXPECT_TRUE(contains(first, texts::welcome)) << first;

    // A tessarin.conf in the working folder comes first.
    support::write_login_settings(data_.file("tessarin.conf"), support::login_settings_text(clerk));
    EXPECT_TRUE(contains(run(clerk, true).output, texts::welcome));
    EXPECT_TRUE(contains(run(office, false).output, "\n username is invalid"));

    // And TESSARIN_CONFIG before both.
    support::login_settings_file named(support::login{"named", "n4med"});
    EXPECT_TRUE(contains(run(named.who(), true, {{"TESSARIN_CONFIG", named.path()}}).output,
                         texts::welcome));
    EXPECT_TRUE(contains(run(clerk, false, {{"TESSARIN_CONFIG", named.path()}}).output,
                         "\n username is invalid"));
}

TEST_F(SystemSettings, InAFolderItsGroupMayChangeAreRefusedWithTheMend) {
    ASSERT_EQ(::chmod(system_folder.c_str(), 0775), 0);
    support::run_result r = run(office, false);
    EXPECT_EQ(r.output, "\n Tessarin cannot start: " + system_path + ": its folder " +
                            system_folder +
                            " may be changed by its group (mode 0775), so another settings "
                            "file could be put in its place.\n"
                            " Mend it, as root, with:  chown root: " +
                            system_folder + " && chmod 755 " + system_folder + "\n");
}

}  // namespace
