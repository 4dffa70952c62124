// Which settings files are believed: a table of files of every kind, mode
// and owner, each loaded as the program loads its settings. A refusal names
// the file and says how to mend it; a sound file loads.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "fixtures.hpp"
#include "login/settings.hpp"
#include "login/settings_folders.hpp"
#include "named_settings.hpp"
#include "storage/file.hpp"
#include "support/case_name.hpp"
#include "support/forked_body.hpp"
#include "support/login_settings.hpp"

namespace {

// Built on the first call and then shared, so the files in these tests hold the same valid text
// and differ only in kind, mode, owner or place.
const std::string& sound_text() {
    static const std::string text = support::login_settings_text(support::login{});
    return text;
}

// Makes the file at name with the given mode, whatever the umask.
void make_file(const char* name, mode_t mode) {
    support::write_login_settings(name, sound_text());
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails again at its own checks.
    ASSERT_EQ(::chmod(name, mode), 0);
}

// One row of the table: make puts something at the given name, and the test then loads that name.
// When says is nullptr the test returns before it looks at mend, so mend may be nullptr there and
// only there.
struct trust_case {
    const char* what;
    std::function<void(const char* name)> make;
    const char* says;  // nullptr: the settings load
    const char* mend;
};

// The mend keeps the group's reading where the group had any access.
constexpr const char* chmod_600 = "\n Mend it with:  chmod 600 login.conf\n";
// So 0644 and 0666 become 640 while 0604 and 0602 become 600. Mode 0620 gave the group writing
// only, yet it too is mended to 640.
constexpr const char* chmod_640 = "\n Mend it with:  chmod 640 login.conf\n";
// For things that are not plain files no change of mode would help, so the user is told to move
// them away first.
constexpr const char* new_file_mend =
    "\n Move it away and make one with:  tessarin-passwd -o login.conf USER\n"
    " Or set TESSARIN_CONFIG to the settings file to use.\n";

// Reading by the group alone is accepted; changing by the group, or any access by others, is not.
// Where several faults meet, one is named: 0666 lets others read and write and the group write,
// and the message says that others may change the file.
const trust_case trust_cases[] = {
    {"mode 0600", [](const char* n) { make_file(n, 0600); }, nullptr, nullptr},
    {"mode 0400", [](const char* n) { make_file(n, 0400); }, nullptr, nullptr},
    {"mode 0640, shared with a group of clerks", [](const char* n) { make_file(n, 0640); }, nullptr,
     nullptr},
    {"mode 0644", [](const char* n) { make_file(n, 0644); },
     "others may read the login settings file (mode 0644)", chmod_640},
    {"mode 0604", [](const char* n) { make_file(n, 0604); },
     "others may read the login settings file (mode 0604)", chmod_600},
    {"mode 0660", [](const char* n) { make_file(n, 0660); },
     "its group may change the login settings file (mode 0660)", chmod_640},
    {"mode 0620", [](const char* n) { make_file(n, 0620); },
     "its group may change the login settings file (mode 0620)", chmod_640},
    {"mode 0602", [](const char* n) { make_file(n, 0602); },
     "others may change the login settings file (mode 0602)", chmod_600},
    {"mode 0666", [](const char* n) { make_file(n, 0666); },
     "others may change the login settings file (mode 0666)", chmod_640},
    {"a link to a sound file",
     [](const char* n) {
         make_file("target.conf", 0600);
         ASSERT_EQ(::symlink("target.conf", n), 0);
     },
     nullptr, nullptr},
    {"a link to a file others may read",
     [](const char* n) {
         // The target's mode is what is judged, but the message and the mend name the link. That
         // still works, since chmod on a link's name changes the file it leads to.
         make_file("target.conf", 0644);
         ASSERT_EQ(::symlink("target.conf", n), 0);
     },
     "others may read the login settings file (mode 0644)", chmod_640},
    {"a link to nothing", [](const char* n) { ASSERT_EQ(::symlink("nowhere.conf", n), 0); },
     "the login settings file does not exist",
     "\n Make it with:  tessarin-passwd -o login.conf USER\n"},
    {"a FIFO, which must not block the start",
     [](const char* n) { ASSERT_EQ(::mkfifo(n, 0600), 0); },
     "the login settings file is not a plain file", new_file_mend},
    {"a directory", [](const char* n) { ASSERT_EQ(::mkdir(n, 0700), 0); },
     "the login settings file is not a plain file", new_file_mend},
    {"a link to a device", [](const char* n) { ASSERT_EQ(::symlink("/dev/null", n), 0); },
     "the login settings file is not a plain file", new_file_mend},
    {"a socket",
     [](const char* n) {
         int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(s, 0);
         struct sockaddr_un address {};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, n);
         // Binding is what creates the socket file, and it stays in the folder after the
         // descriptor is closed. The bare name is bound because sun_path is a short, fixed array
         // that a full path might overrun.
         ASSERT_EQ(::bind(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
         ::close(s);
     },
     "the login settings file is not a plain file", new_file_mend},
};

class SettingsTrust : public test::in_scratch_folder,
                      public ::testing::WithParamInterface<trust_case> {};

TEST_P(SettingsTrust, IsBelievedOnlyWhenSound) {
    const trust_case& c = GetParam();
    c.make("login.conf");
    auto r = test::load_named_settings("login.conf");
    if (c.says == nullptr) {
        EXPECT_TRUE(r.ok()) << r.error.text;
        EXPECT_EQ(r.value.user, "clerk");
        return;
    }
    ASSERT_FALSE(r.ok());
    // The full stop after says makes sure that the table holds the whole reason and not just its
    // beginning.
    EXPECT_EQ(
        r.error.text.rfind(std::string("\n Tessarin cannot start: login.conf: ") + c.says + ".", 0),
        0u)
        << r.error.text;
    EXPECT_NE(r.error.text.find(c.mend), std::string::npos) << r.error.text;
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsTrust, ::testing::ValuesIn(trust_cases),
                         support::named_by_what{});

// Whoever may change the folder that holds the file, or a link on the way
// to it, may put other settings in its place.
struct folder_case {
    const char* what;
    std::function<void()> make;
    // May be a link, so it need not be the path of the file that make wrote.
    const char* path;  // what is loaded
    const char* says;  // nullptr: the settings load
    std::string advice;
};

void make_folder(const char* name, mode_t mode) {
    // mkdir applies the umask and need not honour the setgid or sticky bit, so the folder starts
    // closed and chmod then sets the exact mode, such as 02770 or 01777.
    ASSERT_EQ(::mkdir(name, 0700), 0);
    ASSERT_EQ(::chmod(name, mode), 0);  // whatever the umask
}

// The indented command line a refusal is expected to offer. The name given is where the file
// itself lies, also when it was reached by a link.
std::string moved_to_system(const char* name) {
    return std::string("   mv ") + name + " " + login::system_settings_path() + "\n";
}

// These rows are filled before main runs, so system_settings_path and folder_of are called during
// static initialisation and must not depend on globals of other source files that may not be set
// up yet.
const folder_case folder_cases[] = {
    {"a folder only its owner may change",
     [] {
         make_folder("own", 0755);
         make_file("own/login.conf", 0600);
     },
     "own/login.conf", nullptr, ""},
    {"a shared folder its group may change",
     [] {
         make_folder("office", 02770);
         make_file("office/login.conf", 0640);
     },
     "office/login.conf",
     "its folder office may be changed by its group (mode 2770), so another settings file could "
     "be put in its place",
     moved_to_system("office/login.conf")},
    {"a sticky folder anyone may write",
     [] {
         // The sticky bit keeps other users from removing or renaming the file, but a folder open
         // to anyone is refused all the same.
         make_folder("tmp", 01777);
         make_file("tmp/login.conf", 0600);
     },
     "tmp/login.conf", "its folder tmp may be changed by anyone (mode 1777)",
     moved_to_system("tmp/login.conf")},
    {"a folder anyone may change",
     [] {
         make_folder("open", 0757);
         make_file("open/login.conf", 0600);
     },
     "open/login.conf", "its folder open may be changed by anyone (mode 0757)",
     std::string(" Move it, as root, to a folder only root may change:\n   install -d -m 755 ") +
         storage::folder_of(login::system_settings_path()) + "\n"},
    {"a link in a folder its group may change, to a sound file",
     [] {
         make_folder("safe", 0755);
         make_file("safe/login.conf", 0600);
         make_folder("office", 0770);
         // A relative target is resolved from the link's own folder, hence the "../". The file and
         // its folder are sound here; only the folder holding the link is at fault. The advice is
         // matched by its tail alone.
         ASSERT_EQ(::symlink("../safe/login.conf", "office/login.conf"), 0);
     },
     "office/login.conf",
     "the link office/login.conf is in the folder office, which may be changed by its group "
     "(mode 0770), so it could be pointed at other settings",
     "/safe/login.conf\n"},
    {"a sound folder's link to a file in a group-writable folder",
     [] {
         make_folder("office", 0770);
         make_file("office/login.conf", 0600);
         // The folder of the link is sound, so the refusal has to come from following it: the
         // link's folder "." joined with its target gives the "./office" in the message.
         ASSERT_EQ(::symlink("office/login.conf", "login.conf"), 0);
     },
     "login.conf", "its folder ./office may be changed by its group (mode 0770)",
     moved_to_system("./office/login.conf")},
    {"links through sound folders to a sound file",
     [] {
         make_folder("a", 0755);
         make_folder("b", 0750);
         make_file("b/login.conf", 0600);
         // Loading login.conf passes two links, first to a/login.conf and from there to
         // ../b/login.conf. Mode 0750 on b lets the group read and enter but not write, which is
         // enough to pass.
         ASSERT_EQ(::symlink("../b/login.conf", "a/login.conf"), 0);
         ASSERT_EQ(::symlink("a/login.conf", "login.conf"), 0);
     },
     "login.conf", nullptr, ""},
};

class SettingsFolder : public test::in_scratch_folder,
                       public ::testing::WithParamInterface<folder_case> {};

TEST_P(SettingsFolder, OnlyTheFilesOwnerAndRootMayChangeIt) {
    const folder_case& c = GetParam();
    c.make();
    auto r = test::load_named_settings(c.path);
    if (c.says == nullptr) {
        EXPECT_TRUE(r.ok()) << r.error.text;
        EXPECT_EQ(r.value.user, "clerk");
        return;
    }
    ASSERT_FALSE(r.ok());
    // No full stop is added here, as some rows give only the opening of the reason, up to the
    // mode.
    EXPECT_EQ(
        r.error.text.rfind(std::string("\n Tessarin cannot start: ") + c.path + ": " + c.says, 0),
        0u)
        << r.error.text;
    EXPECT_NE(r.error.text.find(c.advice), std::string::npos) << r.error.text;
}

INSTANTIATE_TEST_SUITE_P(Folders, SettingsFolder, ::testing::ValuesIn(folder_cases),
                         support::named_by_what{});

// The expected messages spell this number out as "user 65534", so the two must change together.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

class SettingsOwner : public test::in_scratch_folder {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so without root these tests count as
        // skipped and not as failed.
        if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    }
};

TEST_F(SettingsOwner, AFileOfAnotherUserIsRefused) {
    make_file("login.conf", 0600);
    // Root can open the file whoever owns it, and mode 0600 is sound, so the refusal can come only
    // from the check of the owner.
    ASSERT_EQ(::chown("login.conf", nobody, nogroup), 0);
    auto r = test::load_named_settings("login.conf");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.text.rfind(
                  "\n Tessarin cannot start: login.conf: the login settings file belongs to user "
                  "65534, neither to the user running Tessarin nor to root.",
                  0),
              0u)
        << r.error.text;
    EXPECT_NE(r.error.text.find("\n Mend it with:  chown root login.conf   (as root)\n"),
              std::string::npos)
        << r.error.text;
}

TEST_F(SettingsOwner, AFolderOfAnotherUserIsRefused) {
    ASSERT_EQ(::mkdir("theirs", 0755), 0);
    make_file("theirs/login.conf", 0600);
    // The file inside still belongs to root and is sound. The owner of a folder may rename or
    // replace what is in it, so the folder alone is reason enough.
    ASSERT_EQ(::chown("theirs", nobody, nogroup), 0);
    auto r = test::load_named_settings("theirs/login.conf");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.text.rfind("\n Tessarin cannot start: theirs/login.conf: its folder theirs "
                                 "belongs to user 65534, so another settings file could be put "
                                 "in its place.\n",
                                 0),
              0u)
        << r.error.text;
}

// Loads the settings as user 65534 in a child; its exit status says how it
// went: 0 loaded, 1 refused for the owner, 2 refused otherwise.
int load_as_nobody(const std::string& path) {
    // Giving up root cannot be undone, so it happens in a forked child and the tests that follow
    // keep their rights. What the lambda returns becomes the child's exit status.
    support::exit_status status = support::run_forked([&] {
        // The user is changed last, because without root the groups could no longer be set. Status
        // 3 means that the change itself failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            return 3;
        auto r = test::load_named_settings(path);
        if (r.ok()) return 0;
        return r.error.text.find("neither to the user running Tessarin nor to root") !=
                       std::string::npos
                   ? 1
                   : 2;
    });
    // A child that was killed or did not exit normally gives -1, which no expectation here
    // accepts.
    return status.exited() && !status.killed_at_deadline ? status.code() : -1;
}

// Several clerks share one file: root owns it, their group may read it.
TEST_F(SettingsOwner, ARootFileOfTheClerksGroupIsBelievedAndAThirdUsersIsNot) {
    // Lets user 65534 pass through the scratch folder without listing or changing it; a folder it
    // could write to would be refused itself.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0711), 0);
    make_file("shared.conf", 0640);
    ASSERT_EQ(::chown("shared.conf", 0, nogroup), 0);
    make_file("other.conf", 0640);
    // User 65533 is neither the reader nor root. The group may still read the file, so the child
    // gets it open and refuses it for its owner, status 1.
    ASSERT_EQ(::chown("other.conf", nobody - 1, nogroup), 0);
    EXPECT_EQ(load_as_nobody(folder_.file("shared.conf")), 0);
    EXPECT_EQ(load_as_nobody(folder_.file("other.conf")), 1);
}

// The file opened is judged by its name once more: a name that leads to
// another file by then, or to nothing, or a folder gone, is refused.
class SettingsReplaced : public test::in_scratch_folder {};

TEST_F(SettingsReplaced, WhileReadIsRefusedWithTheWayOut) {
    make_file("login.conf", 0600);
    make_file("other.conf", 0600);
    struct stat opened {};
    // Hands over the status of another file than the one the name leads to, which imitates a
    // replacement without any race. As other.conf stays in place, its inode cannot be given to a
    // file made later in this test.
    ASSERT_EQ(::stat("other.conf", &opened), 0);
    const std::string replaced =
        "\n Tessarin cannot start: login.conf: the login settings file was replaced while it was "
        "read.\n Start Tessarin again.\n";
    EXPECT_EQ(login::folders_refusal("login.conf", opened), replaced);
    ASSERT_EQ(::unlink("login.conf"), 0);
    EXPECT_EQ(login::folders_refusal("login.conf", opened), replaced);
    // A link that leads to another file than the one opened.
    ASSERT_EQ(::symlink("elsewhere.conf", "login.conf"), 0);
    make_file("elsewhere.conf", 0600);
    EXPECT_EQ(login::folders_refusal("login.conf", opened), replaced);
    ASSERT_EQ(::stat("other.conf", &opened), 0);
    // The counterpart: name and status belong to the same file in a sound folder, and the answer
    // is an empty text, meaning no refusal.
    EXPECT_EQ(login::folders_refusal("other.conf", opened), "");
    EXPECT_EQ(login::folders_refusal("gone/login.conf", opened),
              "\n Tessarin cannot start: gone/login.conf: its folder gone cannot be examined (No "
              "such file or directory).\n Mend that, or set TESSARIN_CONFIG to another settings "
              "file.\n");
}

// The settings as user 65534 see them: what a refusal says, in a child.
std::string refusal_seen_by_nobody(const std::string& path) {
    // An exit status is only a small number, so the message itself travels through a pipe.
    int text[2];
    if (::pipe(text) != 0) return "no pipe";
    support::exit_status status = support::run_forked([&] {
        ::close(text[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            return 3;
        auto r = test::load_named_settings(path);
        const std::string said = r.ok() ? "loaded" : r.error.text;
        // The parent reads only after the child has ended, so the whole message must fit in the
        // pipe's buffer or this write would block. A short write is reported as status 4.
        return ::write(text[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                               : 4;
    });
    ::close(text[1]);
    // The parent has closed its own writing end by now; while that stayed open, the loop below
    // would never see the end of the data.
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(text[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(text[0]);
    if (!status.exited() || status.code() != 0) return "the child ended: " + status.describe();
    return said;
}

// A file its reader may not open: whose it is and how it is shut, or else
// that a folder on the way shuts the reader out.
TEST_F(SettingsOwner, ThatMayNotBeOpenedSayWhoMustLetTheReaderIn) {
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0711), 0);
    make_file("root.conf", 0600);
    // Root's folder with mode 0700 cannot be entered by user 65534, so the file in it cannot even
    // be examined.
    ASSERT_EQ(::mkdir("shut", 0700), 0);
    make_file("shut/root.conf", 0600);
    const std::string start = "\n Tessarin cannot start: " + folder_.file("");
    // Examining a file needs only passage through its folders, not leave to read it, so the
    // refusal can still give owner, group and mode. For the file in shut that knowledge is out of
    // reach, and the message speaks of the folder instead.
    EXPECT_EQ(refusal_seen_by_nobody(folder_.file("root.conf")),
              start +
                  "root.conf: the login settings file cannot be opened (Permission denied).\n"
                  " It belongs to user 0 and group 0, mode 0600: its owner or root must let you "
                  "read it\n (for several clerks: owner root, their group, mode 0640, and each "
                  "clerk in that group),\n or set TESSARIN_CONFIG to a settings file of your "
                  "own.\n");
    EXPECT_EQ(refusal_seen_by_nobody(folder_.file("shut/root.conf")),
              start +
                  "shut/root.conf: the login settings file cannot be opened (Permission "
                  "denied).\n A folder on the way to it may not be entered: its owner or root "
                  "must let you in,\n or set TESSARIN_CONFIG to a settings file of your own.\n");
}

}  // namespace
