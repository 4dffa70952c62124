// Output that would land in a file of the register: standard output or
// standard error that the shell opened on one (`tessarin >> cust.txt`), and
// -o naming one. Each of the five programs refuses it with status 2 before
// it writes anything, for every name of the register, and the register is
// byte for byte as it was: no record made of a screen's text, no correction
// made. A program that has no register folder of its own refuses a
// register's name in any folder that holds a register, and only there.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/records.hpp"
#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::bill_rec;
using support::customer_rec;

enum class way { standard_output, standard_error, output_option };

struct program {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    bool takes_output_option;
};

const std::vector<program> programs = {
    {"tessarin", {TESSARIN_PROGRAM}, "clerk\ns3cret\n5\n", false},
    {"tessarin-passwd", {TESSARIN_PASSWD, "clerk"}, "N3wPass\n", true},
    {"tessarin-report", {TESSARIN_REPORT, "customers"}, "", true},
    {"tessarin-edit", {TESSARIN_EDIT, "rename", "1", "Ann Lea"}, "", false},
    {"tessarin-import", {TESSARIN_IMPORT, "customers", "-"}, "name,price\nDee,1\n", false},
};

struct output_case {
    const program* by;
    way how;
    const char* file;
    std::string what;
};

void PrintTo(const output_case& c, std::ostream* os) {
    *os << c.what;
}

std::vector<output_case> all_cases() {
    std::vector<output_case> cases;
    const struct {
        way how;
        const char* words;
    } ways[] = {{way::standard_output, "standard output on"},
                {way::standard_error, "standard error on"},
                {way::output_option, "-o"}};
    for (const program& p : programs) {
        for (const auto& w : ways) {
            if (w.how == way::output_option && !p.takes_output_option) continue;
            for (const storage::register_entry& e : storage::register_table) {
                cases.push_back(
                    {&p, w.how, e.name, std::string(p.name) + " " + w.words + " " + e.name});
            }
        }
    }
    return cases;
}

// A register of every name in reg, the transient files and the mark too.
class RegisterOutput : public ::testing::TestWithParam<output_case> {
  protected:
    void SetUp() override {
        folder_.make_folder("reg");
        folder_.write("reg/cust.txt", support::encode_all<customer_rec>({{"Ann Lee", 1, 2.5f}}));
        folder_.write("reg/bill1.txt", support::encode_all<bill_rec>({{1, 1, "Ann Lee", 2.5f, 9}}));
        folder_.write("reg/cus.txt", "1");
        folder_.write("reg/bi.txt", "1");
        for (const char* name : support::transient_files) {
            folder_.write(std::string("reg/") + name, "left over");
        }
        folder_.write(std::string("reg/") + support::mark_file, "left over");
    }

    // The program run in reg, the redirection made by a shell.
    support::run_result run(const output_case& c) const {
        std::vector<std::string> argv = c.by->argv;
        std::string script = "exec \"$@\"";
        if (c.how == way::standard_output) script += std::string(" >> ") + c.file;
        if (c.how == way::standard_error) script += std::string(" 2>> ") + c.file;
        if (c.how == way::output_option) argv.insert(argv.begin() + 1, {"-o", c.file});
        argv.insert(argv.begin(), {"/bin/sh", "-c", script, "sh"});
        return support::run({.argv = argv,
                             .folder = folder_.file("reg"),
                             .env = {{"TESSARIN_CONFIG", login_.path()}}},
                            c.by->input, support::hang_limit);
    }

    support::scratch_folder folder_{"register-output"};
    support::login_settings_file login_;
};

// What the program says, and on which stream.
struct refusal_text {
    std::string output;
    std::string errors;
};

// reg: the register's folder, by which tessarin-passwd names the file open
// on a standard stream, having no folder of its own.
refusal_text expected(const output_case& c, const std::string& reg) {
    const std::string program = c.by->name;
    const std::string why = ", a file of the register, and no output is ever written there\n";
    switch (c.how) {
        case way::standard_output:
            if (program == "tessarin-passwd") {
                return {"", program + ": standard output is " + reg + "/" + c.file + why};
            }
            return {"", program + ": standard output is " + c.file + why};
        case way::standard_error:
            // The menu's screen is its standard output; a helper's output is data.
            if (program == "tessarin") return {program + ": standard error is " + c.file + why, ""};
            return {"", ""};
        case way::output_option:
            break;
    }
    return {"", program + ": " + c.file +
                    ": is a file of the register, and no output is ever written there\n"};
}

TEST_P(RegisterOutput, IsRefusedAndLeavesTheRegister) {
    const output_case& c = GetParam();
    const support::folder_snapshot before = support::snapshot_of(folder_.file("reg"));
    const support::run_result r = run(c);
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end() << "\n" << r.output << r.errors;
    const refusal_text said = expected(c, folder_.file("reg"));
    EXPECT_EQ(r.output, said.output);
    EXPECT_EQ(r.errors, said.errors);
    EXPECT_EQ(support::snapshot_of(folder_.file("reg")), before);
}

INSTANTIATE_TEST_SUITE_P(All, RegisterOutput, ::testing::ValuesIn(all_cases()),
                         support::named_by_what{});

// At a terminal, with standard error on a file of the register, the menu
// says why on the screen and asks nothing.
class MenuAtATerminal : public RegisterOutput {};

TEST_F(MenuAtATerminal, SaysOnTheScreenThatStandardErrorIsAFileOfTheRegister) {
    const support::folder_snapshot before = support::snapshot_of(folder_.file("reg"));
    support::launch_options options{
        .argv = {"/bin/sh", "-c", "exec \"$@\" 2>> cus.txt", "sh", TESSARIN_PROGRAM},
        .folder = folder_.file("reg"),
        .env = {{"TESSARIN_CONFIG", login_.path()}},
        .terminal = support::terminal_options{}};
    support::child_process menu(options);
    const support::exit_status end = menu.finish(support::deadline_after(support::hang_limit));
    EXPECT_TRUE(end.exited_with(2)) << end.describe();
    EXPECT_EQ(menu.output(),
              "tessarin: standard error is cus.txt, a file of the register, and no output is ever "
              "written there\n");
    EXPECT_EQ(support::snapshot_of(folder_.file("reg")), before);
}

// tessarin and tessarin-passwd have no -C: a register's file is known by its
// name in a folder that holds a register, whatever the working folder.
class RegisterNamedElsewhere : public RegisterOutput {};

TEST_F(RegisterNamedElsewhere, IsRefusedByTheProgramsWithoutAFolderOption) {
    const std::string reg = folder_.file("reg");
    const std::string why = "a file of the register, and no output is ever written there\n";
    const struct {
        const char* what;
        std::vector<std::string> argv;
        std::string input;
        std::string redirection;
        std::string errors;
    } cases[] = {
        {"the menu's standard output",
         {TESSARIN_PROGRAM},
         "clerk\ns3cret\n5\n",
         " >> " + reg + "/cust.txt",
         "tessarin: standard output is " + reg + "/cust.txt, " + why},
        {"tessarin-passwd's standard output",
         {TESSARIN_PASSWD, "clerk"},
         "N3wPass\n",
         " >> " + reg + "/bi.txt",
         "tessarin-passwd: standard output is " + reg + "/bi.txt, " + why},
        {"tessarin-passwd -o",
         {TESSARIN_PASSWD, "-o", reg + "/temp.txt", "clerk"},
         "N3wPass\n",
         "",
         "tessarin-passwd: " + reg + "/temp.txt: is " + why},
        {"tessarin-passwd -o through a link",
         {TESSARIN_PASSWD, "-o", "link", "clerk"},
         "N3wPass\n",
         "",
         "tessarin-passwd: link: is " + why},
    };
    folder_.make_folder("elsewhere");
    ASSERT_EQ(::symlink((reg + "/cus.txt").c_str(), folder_.file("elsewhere/link").c_str()), 0);
    const support::folder_snapshot before = support::snapshot_of(reg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\"" + c.redirection, "sh"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        const support::run_result r = support::run({.argv = argv,
                                                    .folder = folder_.file("elsewhere"),
                                                    .env = {{"TESSARIN_CONFIG", login_.path()}}},
                                                   c.input, support::hang_limit);
        EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end() << "\n" << r.output << r.errors;
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(support::snapshot_of(reg), before);
    }
}

TEST_F(RegisterNamedElsewhere, IsJustANameInAFolderThatHoldsNoRegister) {
    for (const char* name : {"temp.txt", "cust.txt"}) {
        SCOPED_TRACE(name);
        support::scratch_folder other("no-register");
        const support::run_result r =
            support::run({.argv = {TESSARIN_PASSWD, "-o", name, "clerk"}, .folder = other.path()},
                         "N3wPass\n", support::hang_limit);
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
        EXPECT_TRUE(other.contents(name).starts_with("# Tessarin login settings")) << name;
    }
}

}  // namespace
