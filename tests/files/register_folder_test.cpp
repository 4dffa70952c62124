// The register's folder named by a folder line of the settings, as the
// operator meets it: the menu started in another folder works in the named
// one, through pipes and on a terminal, and leaves nothing where it was
// started; a folder that cannot be entered or trusted, and a folder line
// that is wrong, start nothing and say why before any prompt.
// tessarin-passwd --folder writes the line, and -o over settings that hold
// one keeps it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::contains;

// In the texts, "@" stands for the scratch folder's path.
std::string at(std::string_view text, const std::string& scratch) {
    std::string out;
    for (char c : text) out += c == '@' ? scratch : std::string(1, c);
    return out;
}

void make_folder(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // whatever the umask
}

// The settings in etc/, the register in office/, and home/, where the
// clerk starts the program.
class RegisterFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        make_folder(scratch_.file("etc"), 0755);
        make_folder(scratch_.file("home"), 0755);
        make_folder(office_, 0755);
    }

    // The settings file of the login, with more lines after it ("@": the
    // scratch folder).
    void write_settings(const std::string& path, const std::string& more) const {
        support::write_login_settings(
            path, support::login_settings_text(who_) + at(more, scratch_.path()));
    }

    support::launch_options menu_in(const std::string& folder, bool named = true) const {
        support::launch_options options{.argv = {TESSARIN_PROGRAM}, .folder = folder};
        if (named) options.env = {{"TESSARIN_CONFIG", settings_}};
        return options;
    }

    support::run_result menu(const std::string& keys) const {
        return support::run(menu_in(home_), who_.keys() + keys, support::hang_limit);
    }

    support::scratch_folder scratch_{"register-folder"};
    const std::string settings_ = scratch_.file("etc/tessarin.conf");
    const std::string office_ = scratch_.file("office");
    const std::string home_ = scratch_.file("home");
    const support::login who_{};
};

const std::string register_ann = "1\nAnn Lee\n2.5\n";
const std::string bill_ann = "2\n1\n120\n";

// Named by TESSARIN_CONFIG, or found as ./tessarin.conf in the start folder.
TEST_F(RegisterFolder, TheMenuStartedElsewhereWorksInTheNamedFolder) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "settings named by TESSARIN_CONFIG" : "settings in the start folder");
        support::scratch_folder office{"office"};
        const std::string path = named ? settings_ : scratch_.file("home/tessarin.conf");
        write_settings(path, "folder = " + office.path() + "\n");
        const support::run_result made =
            support::run(menu_in(home_, named), who_.keys() + register_ann + bill_ann + "5\n",
                         support::hang_limit);
        EXPECT_TRUE(made.clean_exit()) << made.describe_end() << "\n" << made.errors;
        EXPECT_TRUE(contains(made.output, std::string(texts::added) + "1")) << made.output;
        EXPECT_TRUE(contains(made.output, std::string(texts::generated) + "1")) << made.output;
        EXPECT_EQ(office.read("cust.txt"),
                  support::encode(support::customer_rec{"Ann Lee", 1, 2.5f}));
        EXPECT_EQ(office.read("bill1.txt"),
                  support::encode(support::bill_rec{1, 1, "Ann Lee", 2.5f, 120}));
        EXPECT_EQ(office.read("cus.txt"), "1");
        EXPECT_EQ(office.read("bi.txt"), "1");
        // Nothing in the start folder but the settings placed there.
        const support::folder_snapshot home = support::snapshot_of(home_);
        EXPECT_EQ(home.size(), named ? 0U : 1U) << support::describe(home);
        EXPECT_EQ(home.count("tessarin.conf"), named ? 0U : 1U);

        // Started in another folder again, the same register: the bill is there.
        const support::run_result shown =
            support::run(menu_in(named ? scratch_.path() : home_, named),
                         who_.keys() + "3\n1\n1\n5\n", support::hang_limit);
        EXPECT_TRUE(contains(shown.output, std::string(texts::line_total) + "300.000000"))
            << shown.output;
        scratch_.remove("home/tessarin.conf");
    }
}

// Each refusal is the whole text before any prompt; nothing is read,
// nothing is made anywhere, and a script's caller learns of it.
struct refusal_case {
    const char* what;
    std::function<void(const std::string& scratch)> make;
    const char* lines;  // after the login's three
    const char* says;   // the start of the screen
};

const refusal_case refusal_cases[] = {
    {"a folder that does not exist", nullptr, "folder = @/nothere\n",
     "\n Tessarin cannot start: @/etc/tessarin.conf: the register's folder @/nothere cannot be "
     "entered: No such file or directory.\n Make it (for an office, as root:  install -d -m 2770 "
     "-g GROUP @/nothere),\n or mend the folder line of @/etc/tessarin.conf.\n"},
    {"a relative folder", nullptr, "folder = office\n",
     "\n Tessarin cannot start: @/etc/tessarin.conf, line 4: the folder must be an absolute path, "
     "beginning with \"/\".\n"},
    {"a second folder line", nullptr, "folder = @/office\nfolder = @/office\n",
     "\n Tessarin cannot start: @/etc/tessarin.conf, line 5: folder is set again (first on line "
     "4).\n"},
    {"a folder under one anyone may write, not sticky",
     [](const std::string& scratch) {
         make_folder(scratch + "/open", 0777);
         make_folder(scratch + "/open/office", 0755);
     },
     "folder = @/open/office\n",
     "\n Tessarin cannot start: @/etc/tessarin.conf: the register's folder @/open/office cannot be "
     "trusted: the folder @/open on the way to it may be changed by anyone (mode 0777) and is not "
     "sticky, so another folder could be put on the way.\n Mend it, as root, with:  chmod go-w "
     "@/open\n or make it sticky:  chmod +t @/open\n"},
    {"a folder under one its group may write, not sticky",
     [](const std::string& scratch) {
         make_folder(scratch + "/srv", 02775);
         make_folder(scratch + "/srv/office", 02770);
     },
     "folder = @/srv/office\n",
     "\n Tessarin cannot start: @/etc/tessarin.conf: the register's folder @/srv/office cannot be "
     "trusted: the folder @/srv on the way to it may be changed by its group (mode 2775) and is "
     "not sticky, so another folder could be put on the way.\n"},
};

class RegisterFolderRefusal : public RegisterFolder,
                              public ::testing::WithParamInterface<refusal_case> {};

TEST_P(RegisterFolderRefusal, StartsNothingAndSaysWhy) {
    const refusal_case& c = GetParam();
    if (c.make) c.make(scratch_.path());
    write_settings(settings_, c.lines);
    const support::folder_snapshot before = scratch_.snapshot();
    const support::run_result r = menu(register_ann + "5\n");
    EXPECT_EQ(r.output.substr(0, at(c.says, scratch_.path()).size()), at(c.says, scratch_.path()));
    EXPECT_FALSE(contains(r.output, texts::user_prompt)) << r.output;
    // Through a pipe, as every refusal of the settings.
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(support::snapshot_of(home_).empty())
        << support::describe(support::snapshot_of(home_));
    EXPECT_TRUE(support::snapshot_of(office_).empty());
    EXPECT_EQ(scratch_.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Settings, RegisterFolderRefusal, ::testing::ValuesIn(refusal_cases),
                         support::named_by_what{});

// At a terminal the dialogue is the operator's: a refusal ends with status
// 0, the cursor at the start of a line and the terminal as it was.
TEST_F(RegisterFolder, OnATerminalARefusalEndsWithStatusZeroAndASoundFolderIsWorkedIn) {
    struct {
        const char* what;
        const char* line;
        bool starts;
    } cases[] = {
        {"a sound folder", "folder = @/office\n", true},
        {"a folder that does not exist", "folder = @/nothere\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_settings(settings_, c.line);
        support::launch_options options = menu_in(home_);
        options.terminal = support::terminal_options{};
        support::child_process program(options);
        const auto deadline = support::deadline_after(support::hang_limit);
        if (c.starts) {
            program.read_until(texts::user_prompt, 0, deadline);
            program.send(who_.keys());
            program.read_until(texts::menu, 0, deadline);
            program.send(register_ann + "5\n");
        }
        const support::exit_status status = program.finish(deadline);
        EXPECT_TRUE(status.exited_with(0)) << status.describe();
        if (c.starts) {
            EXPECT_TRUE(contains(program.output(), std::string(texts::added) + "1"))
                << program.output();
            EXPECT_EQ(support::snapshot_of(office_).count("cust.txt"), 1U);
        } else {
            EXPECT_EQ(program.output().rfind("\n Tessarin cannot start: " + settings_ +
                                                 ": the register's folder " + scratch_.path() +
                                                 "/nothere cannot be entered: ",
                                             0),
                      0U)
                << program.output();
            EXPECT_TRUE(program.output().ends_with("\n")) << program.output();
        }
        EXPECT_TRUE(support::snapshot_of(home_).empty());
        struct termios after {};
        ASSERT_EQ(::tcgetattr(program.terminal(), &after), 0);
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON), support::line_mode().c_lflag & (ECHO | ICANON));
    }
}

// The screen must not become records of the register the settings name,
// which the shell opened before the program knew of it.
TEST_F(RegisterFolder, StandardOutputOnAFileOfTheNamedRegisterIsRefused) {
    write_settings(settings_, "folder = @/office\n");
    const std::string why = ", a file of the register, and no output is ever written there\n";
    const std::string customers = support::encode(support::customer_rec{"Ann Lee", 1, 2.5f});
    struct {
        const char* what;
        bool with_customers;  // else a new office, with no data file yet
        std::string redirection;
        std::string file;  // as named in the refusal
    } cases[] = {
        {"its transient file, in a new office", false, ">> " + office_ + "/temp.txt",
         office_ + "/temp.txt"},
        {"another name of its customer file", true, ">> log.txt", office_ + "/cust.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_.remove("office/cust.txt");
        scratch_.remove("office/temp.txt");
        scratch_.remove("home/log.txt");
        if (c.with_customers) {
            scratch_.write("office/cust.txt", customers, 0644);
            ASSERT_EQ(::link(scratch_.file("office/cust.txt").c_str(),
                             scratch_.file("home/log.txt").c_str()),
                      0);
        }
        support::launch_options options = menu_in(home_);
        options.argv = {"/bin/sh", "-c", "exec \"$@\" " + c.redirection, "sh", TESSARIN_PROGRAM};
        const support::run_result r =
            support::run(options, who_.keys() + register_ann + "5\n", support::hang_limit);
        EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
        EXPECT_EQ(r.errors, "tessarin: standard output is " + c.file + why);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(scratch_.read("office/cust.txt"),
                  c.with_customers ? std::optional<std::string>(customers) : std::nullopt);
        EXPECT_EQ(scratch_.read("office/temp.txt").value_or(""), "");
    }
}

// tessarin-passwd: the folder lines of the settings it writes.
struct passwd_case {
    const char* what;
    std::optional<std::string> old;  // the file at -o before; nothing: none
    std::vector<std::string> args;   // before the user name
    std::vector<std::string> lines;  // the folder lines written
    std::string errors;              // nonempty: refused, the old file stays
};

const std::string old_login = "# old\nuser = old\npassword_hash = $6$x$y\n";

const passwd_case passwd_cases[] = {
    {"--folder writes the line",
     std::nullopt,
     {"--folder", "/srv/tessarin"},
     {"/srv/tessarin"},
     ""},
    {"-o over settings with a folder line keeps it",
     old_login + "folder = /srv/tessarin\n",
     {},
     {"/srv/tessarin"},
     ""},
    {"-o over settings whose folder line is damaged keeps its value",
     "junk\n  folder=/srv/my office  \r\n",
     {},
     {"/srv/my office"},
     ""},
    {"--folder over settings with a folder line names the new one alone",
     old_login + "folder = /srv/old\n",
     {"--folder=/srv/new"},
     {"/srv/new"},
     ""},
    {"-o over settings without a folder line writes none", old_login, {}, {}, ""},
    {"a relative --folder is refused",
     old_login,
     {"--folder", "srv/tessarin"},
     {},
     "tessarin-passwd: --folder: the folder must be an absolute path, beginning with \"/\"\n"},
    {"a folder with a line end in it is refused",
     std::nullopt,
     {"--folder", "/srv/a\nuser = mallory"},
     {},
     "tessarin-passwd: --folder: the folder may not hold a control character\n"},
    {"an old relative folder line is neither kept nor dropped",
     old_login + "folder = srv\n",
     {},
     {},
     "tessarin-passwd: login.conf: cannot keep its folder line: the folder must be an absolute "
     "path, beginning with \"/\" (name the folder with --folder DIR); login.conf is unchanged\n"},
};

std::vector<std::string> folder_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        if (line.starts_with("folder = ")) lines.push_back(line.substr(9));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

class PasswdFolder : public ::testing::TestWithParam<passwd_case> {};

TEST_P(PasswdFolder, WritesTheLineAndKeepsAnOldOne) {
    const passwd_case& c = GetParam();
    support::scratch_folder folder{"passwd-folder"};
    if (c.old) folder.write("login.conf", *c.old, 0600);
    support::launch_options options{.argv = {TESSARIN_PASSWD, "-o", "login.conf"},
                                    .folder = folder.path()};
    options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
    options.argv.push_back("clerk");
    const support::run_result r = support::run(options, "n3wPass\n", support::hang_limit);
    EXPECT_EQ(r.errors, c.errors);
    if (!c.errors.empty()) {
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
        EXPECT_EQ(folder.read("login.conf"), c.old);
        return;
    }
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    const std::string written = folder.contents("login.conf");
    EXPECT_TRUE(
        written.starts_with("# Tessarin login settings, made by tessarin-passwd.\nuser = "
                            "clerk\npassword_hash = $"))
        << written;
    EXPECT_EQ(folder_lines(written), c.lines) << written;
}

INSTANTIATE_TEST_SUITE_P(Lines, PasswdFolder, ::testing::ValuesIn(passwd_cases),
                         support::named_by_what{});

// Settings written by tessarin-passwd --folder take the menu there.
TEST_F(RegisterFolder, SettingsMadeByPasswdTakeTheMenuToTheFolder) {
    const support::run_result made =
        support::run({.argv = {TESSARIN_PASSWD, "-o", settings_, "--folder", office_, who_.user}},
                     who_.password + "\n", support::hang_limit);
    ASSERT_TRUE(made.clean_exit()) << made.describe_end() << "\n" << made.errors;
    const support::run_result r = menu(register_ann + "5\n");
    EXPECT_TRUE(r.clean_exit()) << r.describe_end();
    EXPECT_TRUE(contains(r.output, std::string(texts::added) + "1")) << r.output;
    EXPECT_EQ(support::snapshot_of(office_).count("cust.txt"), 1U);
    EXPECT_TRUE(support::snapshot_of(home_).empty());
}

}  // namespace
