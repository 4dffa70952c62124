/*
 * Checks how login settings are found, read and refused, and how a password and a login word are
 * judged. Some tests hand text straight to parse_settings and folder_line_of, so the rules for
 * lines and hashes are tried without a file. Others write files into a scratch folder and go
 * through settings_in_force, which picks the place, and load_named_settings, which opens and reads
 * it, also with system calls made to fail. Refusals are compared by their wording, because that
 * text has to carry both the reason and the way out.
 */
#include "login/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "login/password.hpp"
#include "login/settings_advice.hpp"
#include "named_settings.hpp"
#include "storage/file.hpp"
#include "support/login_settings.hpp"

namespace {

using login::parse_settings;

using support::password_hash;
using namespace std::string_literals;

TEST(Settings, ReadsUserAndHashWithCommentsAndBlanks) {
    const std::string hash = password_hash("secret");
    // The text mixes a comment, an empty line, spaces round key and value, an = without spaces and
    // a line ended by \r\n. A \r left on the value would make it differ from hash, so the
    // comparison below also proves that the line end is cut.
    auto r = parse_settings("t.conf", "# login\n\n  user =  ann  \npassword_hash=" + hash + "\r\n");
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.value.user, "ann");
    EXPECT_EQ(r.value.password_hash, hash);
}

TEST(Settings, EveryErrorNamesTheFileTheLineAndTheMend) {
    const std::string hash = password_hash("secret");
    struct {
        // A std::string, because one case holds a zero byte: with its s suffix that literal keeps
        // the "b" and line end after the zero, where a plain char pointer would stop short.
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
        {"user = ann\nfolder = srv/tessarin\n",
         "line 2: the folder must be an absolute path, beginning with \"/\""},
        {"user = ann\nfolder =\n", "line 2: the folder must be an absolute path"},
        {"folder = /srv/a\nuser = ann\nfolder = /srv/b\n",
         "line 3: folder is set again (first on line 1)"},
        {"user = ann\nfolder = /srv/a\x1b[2Jb\n",
         "line 2: the folder may not hold a control character"},
        {"user = ann\nfolder = /srv/a\0b\n"s,
         "line 2: the folder may not hold a control character"},
        // A DES hash is a legacy method and refused.
        {"user = ann\npassword_hash = abJnggxhB/yWI\n",
         "line 2: password_hash is not a crypt hash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_settings("my.conf", c.text);
        EXPECT_FALSE(r.ok());
        // rfind with position 0 can match only at the very start, so this tests a prefix; the file
        // name must open the message.
        EXPECT_EQ(r.error.text.rfind("\n Tessarin cannot start: my.conf", 0), 0u) << r.error.text;
        EXPECT_NE(r.error.text.find(c.says), std::string::npos) << r.error.text;
        EXPECT_NE(r.error.text.find("tessarin-passwd -o my.conf USER"), std::string::npos)
            << r.error.text;
    }
}

TEST(Settings, TheFolderLineNamesTheRegistersFolder) {
    const std::string hash = password_hash("secret");
    const std::string login = "user = ann\npassword_hash = " + hash + "\n";
    // The folder is optional: without the line, or with it commented out, parsing still succeeds.
    // A space inside the path is kept while those after it go, together with the \r, so "/srv/my
    // office  \r\n" gives "/srv/my office".
    struct {
        std::string text;
        const char* folder;
    } cases[] = {
        {login, ""},
        {login + "folder = /srv/tessarin\n", "/srv/tessarin"},
        {"folder=/srv/my office  \r\n" + login, "/srv/my office"},
        {login + "# folder = /elsewhere\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_settings("t.conf", c.text);
        ASSERT_TRUE(r.ok()) << r.error.text;
        EXPECT_EQ(r.value.folder, c.folder);
        // The two readers of a folder line must agree on a text that parses; folder_line_of tells
        // no line apart from a line by nullopt, which value_or folds away here.
        EXPECT_EQ(login::folder_line_of(c.text).value_or(""), c.folder);
    }
}

// tessarin-passwd keeps the line of settings it could not otherwise read.
TEST(Settings, TheFolderLineIsFoundInAnyText) {
    // Unlike parse_settings, this reader passes over lines it cannot make sense of and does not
    // judge the path: "relative" comes back as written. Of two folder lines the first counts,
    // where the parser refuses the second. The key must match whole, so "folders" is no hit.
    struct {
        const char* text;
        std::optional<std::string> folder;
    } cases[] = {
        {"", std::nullopt},
        {"user = old\n", std::nullopt},
        {"garbage\n folder = /srv/a \nfolder = /srv/b\n", "/srv/a"},
        {"folder = relative\n", "relative"},
        {"folders = /srv/a\n", std::nullopt},
        {"#folder = /srv/a\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(login::folder_line_of(c.text), c.folder);
    }
}

// A hash is judged when the settings are read, before any prompt: one cut
// short (or grown) could never match, and every login would fail as a wrong
// password.
TEST(Settings, AHashIsAsLongAsItsMethodMakesIt) {
    // The null prefix names no method; the assertion below makes sure a yescrypt hash came of it,
    // as the cases count on that method's 43 characters.
    const std::string yescrypt = password_hash("pw", {nullptr, 0});
    const std::string sha512crypt = password_hash("pw");
    const std::string bcrypt = password_hash("pw", {"$2b$", 4});
    const std::string gost = password_hash("pw", {"$gy$", 0});
    const std::string scrypt = password_hash("pw", {"$7$", 0});
    ASSERT_EQ(yescrypt.rfind("$y$", 0), 0u) << yescrypt;
    // The good hashes are cut or grown by a known amount, so the count in the message can be
    // foretold: one character off a yescrypt hash leaves 42 of 43, one more makes 44. The first 7
    // characters of a bcrypt hash end with its last "$", which leaves 0 of 53.
    struct {
        std::string hash;
        const char* says;  // nullptr: accepted
    } cases[] = {
        {yescrypt, nullptr},
        {sha512crypt, nullptr},
        {bcrypt, nullptr},
        {gost, nullptr},
        {scrypt, nullptr},
        {"$y$j9T$",
         "cut short: a yescrypt hash has 43 characters after its last \"$\", this one 0"},
        {yescrypt.substr(0, 40), "cut short: a yescrypt hash has 43"},
        {yescrypt.substr(0, yescrypt.size() - 1), "this one 42"},
        {yescrypt + "A",
         "too long: a yescrypt hash has 43 characters after its last \"$\", this one 44"},
        {sha512crypt.substr(0, sha512crypt.size() - 1),
         "cut short: a sha512crypt hash has 86 characters"},
        {bcrypt.substr(0, bcrypt.size() - 1), "cut short: a bcrypt hash has 53 characters"},
        {bcrypt.substr(0, 7),
         "cut short: a bcrypt hash has 53 characters after its last \"$\", this one 0"},
        {gost.substr(0, gost.size() - 3), "cut short: a gost-yescrypt hash has 43"},
        {scrypt.substr(0, scrypt.size() - 3), "cut short: a scrypt hash has 43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hash);
        auto r = parse_settings("my.conf", "user = ann\npassword_hash = " + c.hash + "\n");
        if (c.says == nullptr) {
            EXPECT_TRUE(r.ok()) << r.error.text;
            continue;
        }
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(
            r.error.text.rfind("\n Tessarin cannot start: my.conf, line 2: password_hash is ", 0),
            0u)
            << r.error.text;
        EXPECT_NE(r.error.text.find(c.says), std::string::npos) << r.error.text;
    }
}

class SettingsFile : public test::in_scratch_folder {};

TEST_F(SettingsFile, MissingFileSaysHowToMakeOne) {
    auto r = test::load_named_settings("none.conf");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.text.find("none.conf: the login settings file does not exist"),
              std::string::npos)
        << r.error.text;
    EXPECT_NE(r.error.text.find("tessarin-passwd -o none.conf USER"), std::string::npos);
    EXPECT_NE(r.error.text.find(std::string(" Tessarin reads the file TESSARIN_CONFIG names, "
                                            "else tessarin.conf in the working folder, else ") +
                                login::system_settings_path() + ".\n"),
              std::string::npos)
        << r.error.text;
}

// No test build reads the machine's own system settings. (Whether a file is
// there is another test's: e2e.login.)
TEST_F(SettingsFile, NoSettingsAnywhereNamesAllThreePlaces) {
    ::unsetenv("TESSARIN_CONFIG");
    const std::string system = login::system_settings_path();
    // Stops the test before anything is looked up if the build points at the real system folder,
    // as the result would then depend on the machine.
    ASSERT_NE(system.rfind("/etc/", 0), 0u) << system;
    // With the variable unset and nothing in the working folder, the system path is the answer
    // even though no file is there; missing_text then turns that place into the full explanation.
    const login::settings_place place = login::settings_in_force();
    ASSERT_EQ(place.path, system);
    EXPECT_EQ(login::missing_text(place),
              "\n Tessarin cannot start: there are no login settings: TESSARIN_CONFIG is not set, "
              "there is no tessarin.conf in the working folder, and " +
                  system +
                  " does not exist.\n"
                  " Make them for this folder with:  tessarin-passwd -o tessarin.conf USER\n"
                  " or for every user, as root:  install -d -m 755 " +
                  storage::folder_of(system) + " && tessarin-passwd -o " + system +
                  " USER\n or set TESSARIN_CONFIG to the settings file to use.\n");
}

TEST_F(SettingsFile, PathComesFromTheEnvironmentThenTheFolderThenTheSystem) {
    ::setenv("TESSARIN_CONFIG", "/etc/elsewhere.conf", 1);
    EXPECT_EQ(login::settings_in_force().path, "/etc/elsewhere.conf");
    ::setenv("TESSARIN_CONFIG", "", 1);
    // An empty variable counts as unset, not as a file without a name.
    EXPECT_EQ(login::settings_in_force().path, login::system_settings_path());
    ::unsetenv("TESSARIN_CONFIG");
    EXPECT_EQ(login::settings_in_force().path, login::system_settings_path());
    EXPECT_EQ(login::settings_in_force().from, login::settings_place::source::system);
    // Anything by the name counts, also a link to nowhere: it is reported.
    ASSERT_EQ(::symlink("nowhere.conf", "tessarin.conf"), 0);
    // A look that followed the link would find nothing and fall through to the system settings,
    // hiding the broken link from the user.
    EXPECT_EQ(login::settings_in_force().path, "tessarin.conf");
    EXPECT_EQ(login::settings_in_force().from, login::settings_place::source::working_folder);
    ::setenv("TESSARIN_CONFIG", "/etc/elsewhere.conf", 1);
    EXPECT_EQ(login::settings_in_force().path, "/etc/elsewhere.conf");
    ::unsetenv("TESSARIN_CONFIG");
}

// A settings file that is there but cannot be opened, examined or read:
// the reason is said, with the way out; no new file would mend it.
TEST_F(SettingsFile, ThatCannotBeOpenedExaminedOrReadIsRefusedWithTheReason) {
    support::write_login_settings("office.conf", support::login_settings_text(support::login{}));
    // Proves the file sound first, so that the refusals below can come only from the injected
    // failure.
    ASSERT_TRUE(test::load_named_settings("office.conf").ok());
    struct {
        test::op fails;
        // Counts calls of that one kind from 1, so an earlier call of another kind does not shift
        // it.
        int nth;
        int err;
        const char* says;
    } cases[] = {
        {test::op::open, 1, EIO, "cannot be opened"},
        {test::op::open, 1, EMFILE, "cannot be opened"},
        {test::op::fstat, 1, EIO, "cannot be examined"},
        {test::op::read, 1, EIO, "cannot be read"},
        // The first read has the whole file; the one that finds its end fails.
        {test::op::read, 2, EIO, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(test::op_name(c.fails)) + " " + std::to_string(c.nth) + " " +
                     std::strerror(c.err));
        // Declared outside the inner block so that the message outlives failing, whose end lets
        // system calls work again before the texts are compared.
        login::refusal said;
        {
            test::failing_sys failing(c.fails, c.nth, c.err);
            auto r = test::load_named_settings("office.conf");
            ASSERT_FALSE(r.ok());
            said = r.error;
        }
        EXPECT_EQ(said.text, "\n Tessarin cannot start: office.conf: the login settings file " +
                                 std::string(c.says) + " (" + std::strerror(c.err) +
                                 ").\n Mend that, or set TESSARIN_CONFIG to another settings "
                                 "file.\n");
    }
    // Nothing of it lasts: the file loads again.
    EXPECT_TRUE(test::load_named_settings("office.conf").ok());
}

TEST_F(SettingsFile, LargerThanSixtyFourKibIsRefused) {
    std::string text = support::login_settings_text(support::login{});
    // Pads the text to exactly 65536 bytes, and the line end makes 65537, one over the limit. The
    // text must be shorter than 64 KiB to begin with, or the unsigned subtraction would wrap to a
    // huge count.
    text += std::string(64 * 1024 - text.size(), '#') + "\n";
    support::write_login_settings("big.conf", text);
    auto r = test::load_named_settings("big.conf");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.text,
              "\n Tessarin cannot start: big.conf: the file is larger than 64 KiB, too large for "
              "login settings.\n Make a new one with:  tessarin-passwd -o big.conf USER\n");
    // One byte less is still read: a comment line as long as that is no fault.
    text.erase(text.size() - 2, 1);
    // The erased byte was the last "#", just before the line end, so the file is now 65536 bytes:
    // the limit itself is allowed.
    support::write_login_settings("big.conf", text);
    EXPECT_TRUE(test::load_named_settings("big.conf").ok())
        << test::load_named_settings("big.conf").error.text;
}

TEST(Password, MatchesOnlyTheHashedPassword) {
    const std::string hash = password_hash("s3cret");
    EXPECT_TRUE(login::password_matches("s3cret", hash));
    EXPECT_FALSE(login::password_matches("s3cre", hash));
    EXPECT_FALSE(login::password_matches("S3cret", hash));
    EXPECT_FALSE(login::password_matches("", hash));
}

TEST(Password, UnusableHashNeverMatches) {
    // crypt reports a failure with a string such as "*0". A stored value of that form must not
    // count as a match when hashing against it fails as well.
    EXPECT_FALSE(login::password_matches("x", "*0"));
    EXPECT_FALSE(login::password_matches("x", ""));
}

TEST(LoginWord, OneWordOfOneToNineteenCharacters) {
    EXPECT_TRUE(login::valid_login_word("a"));
    // The letters a to s make 19, the longest word allowed; the next line adds t and is refused.
    EXPECT_TRUE(login::valid_login_word("abcdefghijklmnopqrs"));
    EXPECT_FALSE(login::valid_login_word("abcdefghijklmnopqrst"));
    EXPECT_FALSE(login::valid_login_word(""));
    EXPECT_FALSE(login::valid_login_word("a b"));
    EXPECT_FALSE(login::valid_login_word("a\tb"));
}

}  // namespace
