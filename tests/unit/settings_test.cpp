#include "login/settings.hpp"

#include <string>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "login/password.hpp"
#include "support/login_settings.hpp"

namespace {

using login::parse_settings;

using support::password_hash;

TEST(Settings, ReadsUserAndHashWithCommentsAndBlanks) {
    const std::string hash = password_hash("secret");
    auto r = parse_settings("t.conf", "# login\n\n  user =  ann  \npassword_hash=" + hash + "\r\n");
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.value.user, "ann");
    EXPECT_EQ(r.value.password_hash, hash);
}

TEST(Settings, EveryErrorNamesTheFileTheLineAndTheMend) {
    const std::string hash = password_hash("secret");
    struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"user = ann\n", "there is no password_hash line"},
        {"password_hash = " + hash + "\n", "there is no user line"},
        {"user ann\n", "line 1: \"user ann\" is not of the form key = value"},
        {"# c\nuser = ann\nname = x\n", "line 3: unknown key \"name\""},
        {"user = ann\nuser = bob\n", "line 2: user is set again (first on line 1)"},
        {"user = ann lee\n", "line 1: the user must be one word of 1 to 19 characters"},
        {"user =\n", "line 1: the user must be one word"},
        {"user = abcdefghijklmnopqrst\n", "line 1: the user must be one word"},
        {"user = ann\npassword_hash = plain\n", "line 2: password_hash is not a crypt hash"},
        // A DES hash is a legacy method and refused.
        {"user = ann\npassword_hash = abJnggxhB/yWI\n", "line 2: password_hash is not a crypt hash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_settings("my.conf", c.text);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.text.rfind("\n Tessarin cannot start: my.conf", 0), 0u) << r.error.text;
        EXPECT_NE(r.error.text.find(c.says), std::string::npos) << r.error.text;
        EXPECT_NE(r.error.text.find("tessarin-passwd USER > my.conf"), std::string::npos) << r.error.text;
    }
}

class SettingsFile : public test::in_scratch_folder {};

TEST_F(SettingsFile, MissingFileSaysHowToMakeOne) {
    auto r = login::load_settings("none.conf");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.text.find("none.conf: the login settings file does not exist"), std::string::npos)
        << r.error.text;
    EXPECT_NE(r.error.text.find("tessarin-passwd USER > none.conf"), std::string::npos);
}

TEST_F(SettingsFile, PathComesFromTheEnvironmentWhenSet) {
    ::setenv("TESSARIN_CONFIG", "/etc/elsewhere.conf", 1);
    EXPECT_EQ(login::settings_path(), "/etc/elsewhere.conf");
    ::setenv("TESSARIN_CONFIG", "", 1);
    EXPECT_EQ(login::settings_path(), "tessarin.conf");
    ::unsetenv("TESSARIN_CONFIG");
    EXPECT_EQ(login::settings_path(), "tessarin.conf");
}

TEST(Password, MatchesOnlyTheHashedPassword) {
    const std::string hash = password_hash("s3cret");
    EXPECT_TRUE(login::password_matches("s3cret", hash));
    EXPECT_FALSE(login::password_matches("s3cre", hash));
    EXPECT_FALSE(login::password_matches("S3cret", hash));
    EXPECT_FALSE(login::password_matches("", hash));
}

TEST(Password, UnusableHashNeverMatches) {
    EXPECT_FALSE(login::password_matches("x", "*0"));
    EXPECT_FALSE(login::password_matches("x", ""));
}

TEST(LoginWord, OneWordOfOneToNineteenCharacters) {
    EXPECT_TRUE(login::valid_login_word("a"));
    EXPECT_TRUE(login::valid_login_word("abcdefghijklmnopqrs"));
    EXPECT_FALSE(login::valid_login_word("abcdefghijklmnopqrst"));
    EXPECT_FALSE(login::valid_login_word(""));
    EXPECT_FALSE(login::valid_login_word("a b"));
    EXPECT_FALSE(login::valid_login_word("a\tb"));
}

}  // namespace
