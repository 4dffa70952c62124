// Two clerks who are separate users of one group, in a folder the group
// shares, and a file or link one of them leaves for the other: a file of
// hers with set-ID and execute bits (mode 6775) that his change replaces
// must not become a program of his; a link of hers must not lead his -o
// into his own files; and check names such a file. The runs are made as
// unprivileged users, which only root can start: elsewhere these tests are
// skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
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
using identity = support::file_identity;

// Users and a group no one on the machine has; they need no account.
const uid_t anna = support::unnamed_id(1);
const uid_t bert = support::unnamed_id(2);
const gid_t clerks = support::unnamed_id(0);
constexpr uid_t root = 0;

constexpr mode_t program_bits = S_ISUID | S_ISGID | S_ISVTX | S_IXUSR | S_IXGRP | S_IXOTH;

const std::string customers = support::encode_all<customer_rec>(
    {{"Ann Lee", 1, 2.5f}, {"Bo Ng", 2, 7.3f}, {"Cy Dee", 3, 0.5f}});
const std::string bills = support::encode_all<bill_rec>(
    {{1, 1, "Ann Lee", 2.5f, 120}, {2, 2, "Bo Ng", 7.3f, 100}, {3, 1, "Ann Lee", 2.5f, 80}});

const char* const data_files[] = {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"};

class ClerksApart : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as other users need root";
        // The scratch folder stands for the machine's root: the clerks
        // must be able to pass through it.
        ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(shared_.c_str(), root, clerks), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), 02770), 0);  // install -d -m 2770 -g clerks
        const std::string& settings = login_.path();
        ASSERT_EQ(::chmod(settings.substr(0, settings.rfind('/')).c_str(), 0755), 0);
        ASSERT_EQ(::chown(settings.c_str(), root, clerks), 0);
        ASSERT_EQ(::chmod(settings.c_str(), 0640), 0);
    }

    std::string in_shared(const std::string& name) const { return shared_ + "/" + name; }

    // The register, every file Anna's as the group shares it.
    void make_register() const {
        const std::string contents[] = {customers, bills, "3", "3"};
        for (std::size_t i = 0; i < std::size(data_files); ++i) {
            place(data_files[i], contents[i], {0660, anna, clerks});
        }
    }

    void place(const std::string& name, const std::string& bytes, identity id) const {
        root_.write("srv/" + name, bytes, id.mode);
        support::give_identity(in_shared(name), id);
    }

    support::run_result as(uid_t clerk, std::vector<std::string> argv, const std::string& input,
                           const std::string& folder) const {
        support::launch_options options{.argv = std::move(argv),
                                        .folder = folder,
                                        .env = {{"TESSARIN_CONFIG", login_.path()}},
                                        .uid = clerk,
                                        .gid = clerks};
        return support::run(options, input, support::hang_limit);
    }

    support::scratch_folder root_{"clerks"};
    const std::string shared_ = root_.make_folder("srv");
    support::login_settings_file login_;
};

// A change by Bert that replaces files whole, and what it says when done.
struct replacing_action {
    const char* what;
    std::vector<std::string> argv;  // the menu, or a helper with its arguments
    std::string input;              // the menu's after the login
    std::vector<const char*> replaced;
    std::string done;  // on standard output or standard error
    mode_t left;       // the replacement's bits
};

const std::string deleted_two = std::string(texts::deleted) + "2" + std::string(texts::deleted_end);

const std::vector<replacing_action> replacing_actions = {
    {"a deletion", {TESSARIN_PROGRAM}, "4\n2\n", {"bill1.txt"}, deleted_two, 0664},
    {"a deletion of a bill that does not exist",
     {TESSARIN_PROGRAM},
     "4\n99\n",
     {"bill1.txt"},
     std::string(texts::no_such_bill),
     0664},
    {"a new customer number",
     {TESSARIN_PROGRAM},
     "1\nDee Vo\n9.5\n",
     {"cus.txt"},
     std::string(texts::added) + "4",
     0664},
    {"a new bill number",
     {TESSARIN_PROGRAM},
     "2\n1\n55\n",
     {"bi.txt"},
     std::string(texts::generated) + "4",
     0664},
    {"a rename", {TESSARIN_EDIT, "rename", "2", "Bo Ngu"}, "", {"cust.txt", "bill1.txt"}, "", 0664},
    {"a new price", {TESSARIN_EDIT, "reprice", "2", "8"}, "", {"cust.txt"}, "", 0664},
    {"a new price on the bills too",
     {TESSARIN_EDIT, "reprice", "2", "8", "--bills"},
     "",
     {"cust.txt", "bill1.txt"},
     "",
     0664},
    {"a removal", {TESSARIN_EDIT, "remove", "3"}, "", {"cust.txt"}, "", 0664},
    {"tessarin-report -o",
     {TESSARIN_REPORT, "bills", "-O", "csv", "-o", "out"},
     "",
     {"out"},
     "",
     0664},
    // Its group may write it: settings Tessarin would refuse get 0640.
    {"tessarin-passwd -o",
     {TESSARIN_PASSWD, "-o", "out", "clerk"},
     "N3wPass\n",
     {"out"},
     "tessarin-passwd: out had mode 6775, which Tessarin refuses; it now has mode 0640\n",
     0640},
};

TEST_F(ClerksApart, EveryReplacementOfAnotherClerksSetIdFileIsDataOnly) {
    for (const replacing_action& c : replacing_actions) {
        SCOPED_TRACE(c.what);
        make_register();
        // Anna's program before the real records, in whole records of
        // either file (a counter stays as it is).
        for (const char* name : c.replaced) {
            const std::string old = root_.read(std::string("srv/") + name).value_or("");
            const bool records = old.size() > 1;
            place(name, (records ? std::string(7 * 36, '\x7f') : "") + old, {06775, anna, clerks});
        }
        const bool menu = c.argv.front() == TESSARIN_PROGRAM;
        const support::run_result r =
            as(bert, c.argv, menu ? login_.keys() + c.input : c.input, shared_);
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
        EXPECT_TRUE(contains(r.output + r.errors, c.done)) << r.output << r.errors;
        for (const char* name : c.replaced) {
            const identity left = support::identity_of(in_shared(name));
            EXPECT_EQ(left.mode & program_bits, 0u) << name;
            EXPECT_EQ(left, (identity{c.left, bert, clerks})) << name;
        }
    }
}

TEST_F(ClerksApart, CheckNamesAnotherClerksSetIdDataFile) {
    make_register();
    place("bill1.txt", bills, {06775, anna, clerks});
    const support::run_result r = as(bert, {TESSARIN_REPORT, "check"}, "", shared_);
    EXPECT_EQ(r.output,
              "bill1.txt: has mode 6775: set-user-ID, set-group-ID and execute bits, which a data "
              "file never has; whoever set them may mean it to run as a program: `chmod a-xst "
              "bill1.txt` (its owner or root)\n");
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
}

// The -o of a helper program, run by Bert in the shared folder.
struct helper_output {
    const char* what;
    std::function<std::vector<std::string>(const std::string& out)> argv;
    std::string input;
    std::string written;  // the start of what it writes
    // What it says of a link it will not follow.
    std::function<std::string(const std::string& link)> refusal;
};

const std::string untrusted =
    "is a symbolic link made by another user (neither you, root nor the owner of its folder) in "
    "a folder others may write: it is not followed; nothing written\n";

const helper_output helpers[] = {
    {"tessarin-report -o",
     [](const std::string& out) {
         return std::vector<std::string>{TESSARIN_REPORT, "customers", "-O", "csv", "-o", out};
     },
     "", "number,name,price\r\n1,Ann Lee,",
     [](const std::string& link) { return "tessarin-report: " + link + ": " + untrusted; }},
    {"tessarin-passwd -o",
     [](const std::string& out) {
         return std::vector<std::string>{TESSARIN_PASSWD, "-o", out, "clerk"};
     },
     "N3wPass\n", "# Tessarin login settings, made by tessarin-passwd.\n",
     [](const std::string& link) { return "tessarin-passwd: " + link + ": " + untrusted; }},
};

// Bert's own file, in a folder only he may change: what a planted link
// would have his -o overwrite.
class PlantedLink : public ClerksApart {
  protected:
    void SetUp() override {
        ClerksApart::SetUp();
        if (IsSkipped()) return;
        make_register();
        ASSERT_EQ(::chown(home_.c_str(), bert, clerks), 0);
        root_.write("bert/.profile", own_text, 0644);
        support::give_identity(profile_, {0644, bert, clerks});
    }

    // A link at path to target, made by owner.
    static void plant(const std::string& path, const std::string& target, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
        ASSERT_EQ(::lchown(path.c_str(), owner, clerks), 0) << path;
    }

    const std::string home_ = root_.make_folder("bert");
    const std::string profile_ = home_ + "/.profile";
    const std::string own_text = "echo Bert's own start-up\n";
};

TEST_F(PlantedLink, ByTheOtherClerkIsRefusedByBothHelpers) {
    // At the output's name, and as a folder on the way to it.
    plant(in_shared("summary.csv"), profile_, anna);
    plant(in_shared("exports"), home_, anna);
    const struct {
        std::string out;
        std::string link;
    } ways[] = {
        {"summary.csv", "summary.csv"},
        {"exports/.profile", "exports"},
        {shared_ + "/summary.csv", shared_ + "/summary.csv"},
    };
    const support::folder_snapshot shared_before = support::snapshot_of(shared_);
    for (const helper_output& h : helpers) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(h.what) + " " + way.out);
            const support::run_result r = as(bert, h.argv(way.out), h.input, shared_);
            EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
            EXPECT_EQ(r.errors, h.refusal(way.link));
            EXPECT_EQ(root_.contents("bert/.profile"), own_text);
            EXPECT_EQ(support::snapshot_of(home_).size(), 1u) << "nothing beside it";
            EXPECT_EQ(support::snapshot_of(shared_), shared_before);
        }
    }
}

TEST_F(PlantedLink, IsFollowedWhenItsOwnerOrItsFolderMayBeTrusted) {
    const struct {
        const char* what;
        uid_t link_owner;
        uid_t folder_owner;
        mode_t folder_mode;
        bool followed;
    } cases[] = {
        {"Bert's own link in the shared folder", bert, root, 02770, true},
        {"root's link in the shared folder", root, root, 02770, true},
        {"Anna's link in a shared folder that is hers", anna, anna, 02770, true},
        {"Anna's link in a folder only she may change", anna, anna, 0755, true},
        {"Anna's link in the shared folder of root", anna, root, 02770, false},
        {"Anna's link in a sticky folder anyone may write", anna, root, 01777, false},
        {"Anna's link in a folder of Bert's that the group may write", anna, bert, 0775, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (const helper_output& h : helpers) {
            SCOPED_TRACE(std::string(c.what) + ", " + h.what);
            const std::string folder = root_.make_folder("links" + std::to_string(++n));
            ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, clerks), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
            const std::string link = folder + "/summary.csv";
            plant(link, profile_, c.link_owner);
            const support::run_result r = as(bert, h.argv(link), h.input, shared_);
            if (c.followed) {
                EXPECT_TRUE(r.status.exited_with(0)) << r.describe_end() << r.errors;
                EXPECT_TRUE(root_.contents("bert/.profile").starts_with(h.written))
                    << root_.contents("bert/.profile");
            } else {
                EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
                EXPECT_EQ(r.errors, h.refusal(link));
                EXPECT_EQ(root_.contents("bert/.profile"), own_text);
            }
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
            root_.write("bert/.profile", own_text, 0644);
            support::give_identity(profile_, {0644, bert, clerks});
        }
    }
}

}  // namespace
