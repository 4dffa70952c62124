// Entering the register's folder that the settings name: a table of folder
// trees, each walked as the program walks it before the first prompt. A
// sound folder becomes the working folder; any other is refused, naming the
// entry that failed and its mend, and the working folder stays.
#include "login/register_folder.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "support/case_name.hpp"
#include "support/forked_body.hpp"

namespace {

// Users and a group no one on the machine has.
constexpr uid_t stranger = 62101;
constexpr uid_t settings_owner = 62102;
constexpr gid_t strangers = 62100;

// The mode is set by chmod because mkdir applies the umask and need not honour the set-group-ID
// bit: this way 02770 and 01777 reach the folder as written. A failed ASSERT returns from this
// helper alone, not from the test that called it.
void make_folder(const std::string& name, mode_t mode) {
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0) << name;
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);  // whatever the umask
}

// The target is stored as given and is resolved from the folder that holds the link, not from the
// working folder.
void make_link(const char* target, const std::string& name) {
    ASSERT_EQ(::symlink(target, name.c_str()), 0) << name;
}

// In the texts, "@" stands for the scratch folder's path.
std::string at(std::string_view text, const std::string& scratch) {
    // With the scratch folder /tmp/x, "@/srv" becomes "/tmp/x/srv"; a text without "@" comes back
    // unchanged. The text must not be null, so callers test the optional fields of a row before
    // they pass them here.
    std::string out;
    for (char c : text) out += c == '@' ? scratch : std::string(1, c);
    return out;
}

// Compares device and inode rather than path text, so a path that goes through links or dots still
// matches the folder it ends in. When either stat fails the answer is false.
bool is_working_folder(const std::string& path) {
    struct stat here {};
    struct stat there {};
    return ::stat(".", &here) == 0 && ::stat(path.c_str(), &there) == 0 &&
           here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

// A row with lands set leaves says and advice null, because the test returns before it reads them.
// A row that expects a refusal must give says, which goes to at() without a null test.
struct folder_case {
    const char* what;
    std::function<void()> make;  // in the scratch folder
    const char* folder;          // the folder line, with "@"
    const char* lands;           // the folder entered, with "@"; nullptr: refused
    const char* says;            // after "the register's folder DIR"
    const char* advice;          // among the lines after it; nullptr: not judged here
};

constexpr const char* make_it =
    " Make it (for an office, as root:  install -d -m 2770 -g GROUP @/office),\n"
    " or mend the folder line of @/login.conf.\n";

// Sound trees come first, then entries that are missing or of the wrong kind, then folders on the
// way that others may change.
const folder_case folder_cases[] = {
    {"a folder of its own", [] { make_folder("office", 0700); }, "@/office", "@/office", nullptr,
     nullptr},
    {"the group's shared folder",
     [] {
         // Group write is accepted on the last folder of the way. The same mode 02770 is refused
         // in a later row, where the way goes on through that folder.
         make_folder("srv", 0755);
         make_folder("srv/office", 02770);
     },
     "@/srv/office", "@/srv/office", nullptr, nullptr},
    {"a folder in a sticky folder anyone may write",
     [] {
         // In a sticky folder an entry can be renamed or removed only by its owner, the folder's
         // owner or root, so write access for anyone does not let a stranger swap office.
         make_folder("tmp", 01777);
         make_folder("tmp/office", 0755);
     },
     "@/tmp/office", "@/tmp/office", nullptr, nullptr},
    {"dots and doubled slashes",
     [] {
         // The way stays in place at ".", enters a and leaves it by "..", and the doubled and
         // trailing slashes add no step, so it ends in @/office. The folder a has to exist for
         // ".." to leave it.
         make_folder("a", 0755);
         make_folder("office", 0755);
     },
     "@/./a/..//office/", "@/office", nullptr, nullptr},
    {"links, absolute and relative, on the way and at the end",
     [] {
         // office leads to way/office and way leads to real, so the walk ends in real/office after
         // following two links, one of them met inside the target of the other.
         make_folder("real", 0755);
         make_folder("real/office", 0755);
         make_link("real", "way");
         make_link("way/office", "office");
     },
     "@/office", "@/real/office", nullptr, nullptr},
    {"the root folder", [] {}, "/", "/", nullptr, nullptr},
    {"a folder that does not exist", [] {}, "@/office", nullptr,
     " cannot be entered: No such file or directory.\n", make_it},
    {"a folder on the way that does not exist", [] {}, "@/srv/office", nullptr,
     " cannot be entered: @/srv: No such file or directory.\n",
     " Make it (for an office, as root:  install -d -m 2770 -g GROUP @/srv/office),\n"},
    {"a file, not a folder", [] { ASSERT_EQ(::close(::creat("office", 0600)), 0); }, "@/office",
     nullptr, " cannot be entered: Not a directory.\n",
     " Mend the folder line of @/login.conf: it must name a folder.\n"},
    {"a link to a file",
     [] {
         // close returns 0 only for a valid descriptor, so this one check also catches a creat
         // that failed.
         ASSERT_EQ(::close(::creat("file", 0600)), 0);
         make_link("file", "office");
     },
     "@/office", nullptr, " cannot be entered: Not a directory.\n", nullptr},
    {"a link to nothing", [] { make_link("gone", "office"); }, "@/office", nullptr,
     " cannot be entered: No such file or directory.\n", nullptr},
    {"links in a loop",
     [] {
         // make_link takes the target first: a points to b and b back to a, so following them
         // never reaches a folder.
         make_link("b", "a");
         make_link("a", "b");
     },
     "@/a", nullptr, " cannot be entered: @/a: Too many levels of symbolic links.\n",
     " Mend that, or the folder line of @/login.conf.\n"},
    {"a folder on the way anyone may change",
     [] {
         // office itself has a sound mode; the row is refused for its parent alone.
         make_folder("srv", 0777);
         make_folder("srv/office", 0755);
     },
     "@/srv/office", nullptr,
     " cannot be trusted: the folder @/srv on the way to it may be changed by anyone (mode 0777) "
     "and is not sticky, so another folder could be put on the way.\n",
     " Mend it, as root, with:  chmod go-w @/srv\n or make it sticky:  chmod +t @/srv\n"},
    {"a folder on the way its group may change",
     [] {
         // The set-group-ID bit does not stand in for the sticky bit, so 02775 is refused, and the
         // message shows the bit in the mode: 2775, not 0775.
         make_folder("srv", 02775);
         make_folder("srv/office", 02770);
     },
     "@/srv/office", nullptr,
     " cannot be trusted: the folder @/srv on the way to it may be changed by its group (mode "
     "2775) and is not sticky, so another folder could be put on the way.\n",
     nullptr},
    {"the group's folder on the way to another",
     [] {
         // The expected text can stop before the mode because the test compares only the beginning
         // of the refusal.
         make_folder("office", 02770);
         make_folder("office/sub", 0755);
     },
     "@/office/sub", nullptr,
     " cannot be trusted: the folder @/office on the way to it may be changed by its group",
     nullptr},
    {"a folder anyone may change behind a link",
     [] {
         // The folder line names only office. The refusal must name @/open, which the walk meets
         // in the link's target, so folders behind a link are judged like those written in the
         // line.
         make_folder("open", 0777);
         make_folder("open/office", 0755);
         make_link("open/office", "office");
     },
     "@/office", nullptr, " cannot be trusted: the folder @/open on the way to it", nullptr},
    {"a folder anyone may change, left again for its parent",
     [] {
         // Folding "open/.." away as text would give @/office, which is sound. The refusal shows
         // that a folder is judged when the way passes through it, even if the next step leaves it
         // again.
         make_folder("open", 0777);
         make_folder("office", 0755);
     },
     "@/open/../office", nullptr, " cannot be trusted: the folder @/open on the way to it",
     nullptr},
};

class RegisterFolder : public test::in_scratch_folder,
                       public ::testing::WithParamInterface<folder_case> {
  protected:
    // The user who runs the tests owns what the cases create, so naming that user as the settings'
    // owner gives those folders an accepted owner with or without root. Only the shape and the
    // modes of the tree then decide the result.
    login::settings settings_for(const std::string& folder) const {
        login::settings s;
        s.path = folder_.file("login.conf");
        s.folder = folder;
        s.owner = ::geteuid();
        return s;
    }
};

TEST_P(RegisterFolder, IsEnteredOnlyWhenSound) {
    const folder_case& c = GetParam();
    c.make();
    const std::string scratch = folder_.path();
    const login::settings s = settings_for(at(c.folder, scratch));
    const login::refusal r = login::enter_register_folder(s);
    if (c.lands != nullptr) {
        EXPECT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(is_working_folder(at(c.lands, scratch)));
        return;
    }
    // rfind with position 0 tries a match at the start only, so 0 means that the refusal begins
    // with this text. The advice is searched for anywhere in it, which lets a row quote just some
    // of its lines.
    EXPECT_EQ(r.text.rfind("\n Tessarin cannot start: " + s.path + ": the register's folder " +
                               s.folder + at(c.says, scratch),
                           0),
              0u)
        << r.text;
    if (c.advice != nullptr) {
        EXPECT_NE(r.text.find(at(c.advice, scratch)), std::string::npos) << r.text;
    }
    EXPECT_TRUE(is_working_folder(scratch));
}

INSTANTIATE_TEST_SUITE_P(Trees, RegisterFolder, ::testing::ValuesIn(folder_cases),
                         support::named_by_what{});

// Each call of the walk failing: the folder is not entered, the refusal
// names the error, and the working folder stays.
struct walk_call_case {
    const char* what;
    test::op call;
};

const walk_call_case walk_call_cases[] = {
    {"the open of the root", test::op::open},
    {"a look at a folder reached", test::op::fstat},
    {"a look at an entry", test::op::fstatat},
    {"the open of an entry", test::op::openat},
    {"the read of a link on the way", test::op::readlinkat},
};

class RegisterFolderWalkCall : public test::in_scratch_folder,
                               public ::testing::WithParamInterface<walk_call_case> {};

TEST_P(RegisterFolderWalkCall, ThatFailsLeavesTheWorkingFolder) {
    make_folder("office", 0755);
    // The folder line names a link so that the walk has one to read; the readlinkat case depends
    // on it.
    make_link("office", "way");
    login::settings s;
    s.path = folder_.file("login.conf");
    s.folder = folder_.path() + "/way";
    s.owner = ::geteuid();
    login::refusal r;
    {
        // The failure is in force within this block only. The count guards against a case that
        // proves nothing because the walk never reached the call it was meant to fail.
        test::failing_sys failing(GetParam().call);
        r = login::enter_register_folder(s);
        EXPECT_GE(test::failing_sys::calls(), 1) << "the walk made no such call";
    }
    EXPECT_FALSE(r.ok());
    const std::string refused = "the register's folder " + s.folder + " cannot be entered: ";
    EXPECT_NE(r.text.find(refused), std::string::npos) << r.text;
    // Searched for apart from the text above because the name of an entry may stand between the
    // two, as in "cannot be entered: @/srv: No such file or directory."
    EXPECT_NE(r.text.find(std::string(": ") + std::strerror(EIO) + ".\n"), std::string::npos)
        << r.text;
    EXPECT_TRUE(is_working_folder(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(Calls, RegisterFolderWalkCall, ::testing::ValuesIn(walk_call_cases),
                         support::named_by_what{});

TEST(RegisterFolder, WithoutAFolderLineTheWorkingFolderStays) {
    support::scratch_folder scratch{"unit"};
    // Declared after scratch, so it is destroyed first, before the folder it refers to.
    support::current_folder_change here{scratch.path()};
    const login::refusal r = login::enter_register_folder(login::settings{});
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_TRUE(is_working_folder(scratch.path()));
}

// Owners other than root and the settings' owner need root to make.
struct owner_case {
    const char* what;
    std::function<void()> make;
    uid_t settings_owner;
    const char* folder;
    const char* says;    // nullptr: entered
    const char* advice;  // the lines after it
};

// lchown changes a link itself where chown would follow it: for tmp/office, chown would hand over
// the real office and leave the link with root. The group becomes strangers in the same call.
void give(const char* name, uid_t owner) {
    ASSERT_EQ(::lchown(name, owner, strangers), 0) << name;
}

// These rows run as root, so an entry that is not given away belongs to root. With 0 as the
// settings' owner, root is the one accepted owner.
const owner_case owner_cases[] = {
    {"the folder of another user",
     [] {
         make_folder("office", 0755);
         give("office", stranger);
     },
     0, "@/office",
     " cannot be trusted: it belongs to user 62101, neither to root nor to the owner of the login "
     "settings (user 0).\n",
     " Mend it, as root, with:  chown root @/office\n"},
    {"a folder on the way of another user",
     [] {
         // Only srv changes hands. office stays root's, so the refusal has to come from the folder
         // on the way.
         make_folder("srv", 0755);
         make_folder("srv/office", 0755);
         give("srv", stranger);
     },
     0, "@/srv/office",
     " cannot be trusted: the folder @/srv on the way to it belongs to user 62101, neither to "
     "root nor to the owner of the login settings (user 0).\n",
     " Mend it, as root, with:  chown root @/srv\n"},
    {"folders of the settings' owner",
     [] {
         make_folder("srv", 0755);
         make_folder("srv/office", 02770);
         // Neither folder is root's, so this row passes only if the settings' owner is accepted
         // both on the way and at the end.
         give("srv", settings_owner);
         give("srv/office", settings_owner);
     },
     settings_owner, "@/srv/office", nullptr, nullptr},
    {"a link of another user where others may write",
     [] {
         // The sticky bit does not hold back the link's own owner, who could remove it and make
         // another in its place. So the link is refused, although the office it leads to is root's
         // and sound.
         make_folder("tmp", 01777);
         make_folder("office", 0755);
         make_link("../office", "tmp/office");
         give("tmp/office", stranger);
     },
     0, "@/tmp/office",
     " cannot be trusted: the link @/tmp/office on the way to it belongs to user 62101 and stands "
     "in a folder others may change, so it could be pointed elsewhere.\n",
     " Mend it, as root, with:  chown -h root @/tmp/office\n or name the folder itself in the "
     "folder line of @/login.conf.\n"},
    {"a link of another user where only root may write",
     [] {
         // The stranger owns this link too, but replacing it needs write access to srv, which mode
         // 0755 leaves to root. The same owner is therefore harmless here, and the folder is
         // entered.
         make_folder("srv", 0755);
         make_folder("office", 0755);
         make_link("../office", "srv/office");
         give("srv/office", stranger);
     },
     0, "@/srv/office", nullptr, nullptr},
};

class RegisterFolderOwner : public test::in_scratch_folder,
                            public ::testing::WithParamInterface<owner_case> {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so lchown is not tried without the
        // right to use it.
        if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    }
};

TEST_P(RegisterFolderOwner, IsRootsOrTheSettingsOwners) {
    const owner_case& c = GetParam();
    c.make();
    const std::string scratch = folder_.path();
    login::settings s;
    s.path = folder_.file("login.conf");
    s.folder = at(c.folder, scratch);
    s.owner = c.settings_owner;
    const login::refusal r = login::enter_register_folder(s);
    if (c.says == nullptr) {
        EXPECT_TRUE(r.ok()) << r.text;
        // stat follows links, so this also holds for the row whose folder line names the link
        // srv/office while the walk ends in office.
        EXPECT_TRUE(is_working_folder(s.folder));
        return;
    }
    // The whole refusal is compared here, unlike in the folder trees, so each refused row has to
    // spell out its advice as well.
    EXPECT_EQ(r.text, "\n Tessarin cannot start: " + s.path + ": the register's folder " +
                          s.folder + at(c.says, scratch) + at(c.advice, scratch));
    EXPECT_TRUE(is_working_folder(scratch));
}

INSTANTIATE_TEST_SUITE_P(Owners, RegisterFolderOwner, ::testing::ValuesIn(owner_cases),
                         support::named_by_what{});

// A clerk outside the group that shares the folder is not let in, and is
// told who must let them.
TEST_F(RegisterFolderOwner, AFolderTheUserMayNotEnterSaysWhoMustLetThemIn) {
    // Mode 02770 gives others nothing, and give() sets the group to 62100. The child below runs
    // with user and group 62101, so neither the owner's nor the group's bits apply to it.
    make_folder("office", 02770);
    give("office", 0);
    // Lets the child pass through the scratch folder; otherwise the denial could come from there
    // instead of from office.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
    login::settings s;
    s.path = "/etc/tessarin/tessarin.conf";
    s.folder = folder_.file("office");
    const support::exit_status status = support::run_forked([&] {
        // The groups go first, because after setuid the process no longer has the right to change
        // them. All this happens in a child since the change cannot be taken back and later tests
        // may need root. Exit code 3 tells a failed setup from a wrong text, which gives 1.
        if (::setgroups(0, nullptr) != 0 || ::setgid(stranger) != 0 || ::setuid(stranger) != 0)
            return 3;
        const login::refusal r = login::enter_register_folder(s);
        const std::string expected =
            "\n Tessarin cannot start: /etc/tessarin/tessarin.conf: the register's folder " +
            s.folder +
            " cannot be entered: Permission denied.\n Its owner or root must let you in, or mend "
            "the folder line of /etc/tessarin/tessarin.conf.\n";
        return r.text == expected ? 0 : 1;
    });
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
}

}  // namespace
