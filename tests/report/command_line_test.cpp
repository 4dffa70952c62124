// tessarin-report's command line, its exit statuses and messages, its output
// file, the files it refuses, and its part in the folder's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report_runs.hpp"
#include "storage/records.hpp"
#include "support/case_name.hpp"
#include "support/quote.hpp"
#include "support/signal_kinds.hpp"

namespace {

using report_test::bill;
using report_test::customer;

// Plants a register whose parts agree: bills 1 and 2 repeat the names and prices of customers 1
// and 2, and both counters read 2, the highest number in use. The four files land in the scratch
// folder itself, or in the subfolder given, which callers make first. Tests below rely on there
// being four files and on these exact figures.
void write_register(const support::scratch_folder& f, const std::string& folder = "") {
    const std::string at = folder.empty() ? "" : folder + "/";
    // Both prices are exact in a float, so expected texts can be written out by hand: 120 units at
    // 5.5 make 660.000000 and 7 at 2.25 make 15.750000, with no stray digits.
    f.write(at + "cust.txt",
            report_test::customers_file({{1, "Ann Lee", 5.5f}, {2, "Bo Smith", 2.25f}}));
    f.write(at + "bill1.txt",
            report_test::bills_file({{1, 1, "Ann Lee", 5.5f, 120}, {2, 2, "Bo Smith", 2.25f, 7}}));
    f.write(at + "cus.txt", "2");
    f.write(at + "bi.txt", "2");
}

// One mistaken command line. The test adds the hint to try --help itself, so message must hold the
// whole first line without its line end.
struct usage_case {
    const char* what;
    std::vector<std::string> args;
    std::string message;  // the first line on standard error
};

// The case's own words, in test names and messages.
void PrintTo(const usage_case& c, std::ostream* os) {
    *os << c.what;
}

// Messages name an option as it was typed: -O in one case, --output-format in another, and the
// second spelling when both are given. An option that needs a value takes the next word even when
// that is "--", which is why "--customer -- -5" complains of -5 as an unknown option. "--output"
// fails because two options begin with it. A number with a trailing blank is quoted with that
// blank, hence the two blanks in its message.
const usage_case usage_cases[] = {
    {"no command", {}, "tessarin-report: no command given: customers, bills, summary or check"},
    {"an unknown command",
     {"invoices"},
     "tessarin-report: unknown command invoices (customers, bills, summary or check)"},
    {"an unknown long option", {"--bogus"}, "tessarin-report: unknown option --bogus"},
    {"an unknown long option with a value",
     {"bills", "--month=3"},
     "tessarin-report: unknown option --month"},
    {"an unknown short option", {"bills", "-x"}, "tessarin-report: unknown option -x"},
    {"an unknown letter among known ones", {"-hq"}, "tessarin-report: unknown option -q"},
    {"an ambiguous shortened option",
     {"bills", "--output", "csv"},
     "tessarin-report: option --output is ambiguous (--output-format, --output-file)"},
    {"a value for an option that takes none",
     {"--help=all"},
     "tessarin-report: --help takes no value"},
    {"an unknown output format",
     {"-O", "xml", "bills"},
     "tessarin-report: -O: xml is not txt, csv or json"},
    {"an unknown output format, long",
     {"bills", "--output-format=xls"},
     "tessarin-report: --output-format: xls is not txt, csv or json"},
    {"a customer number that is no number",
     {"bills", "--customer", "abc"},
     "tessarin-report: --customer: abc is not a number"},
    {"a hexadecimal number",
     {"bills", "--customer", "0x10"},
     "tessarin-report: --customer: 0x10 is not a number"},
    {"a number with a plus",
     {"bills", "--bill", "+5"},
     "tessarin-report: --bill: +5 is not a number"},
    {"a number with a blank",
     {"bills", "--bill", "5 "},
     "tessarin-report: --bill: 5  is not a number"},
    {"a number just beyond 32 bits",
     {"bills", "--bill", "2147483648"},
     "tessarin-report: --bill: 2147483648 is out of range (-2147483648 to 2147483647)"},
    {"a number just below 32 bits",
     {"bills", "--customer=-2147483649"},
     "tessarin-report: --customer: -2147483649 is out of range (-2147483648 to 2147483647)"},
    {"a number far beyond 64 bits",
     {"bills", "--bill", "99999999999999999999999"},
     "tessarin-report: --bill: 99999999999999999999999 is out of range (-2147483648 to "
     "2147483647)"},
    {"a bare minus",
     {"bills", "--bill", "-"},
     "tessarin-report: --bill: - is not a number (a number that begins with a dash goes right "
     "after the option, as in --bill -7)"},
    {"a minus after the digits",
     {"bills", "--bill", "7-"},
     "tessarin-report: --bill: 7- is not a number"},
    {"a negative number taken for an option",
     {"bills", "-7"},
     "tessarin-report: unknown option -7 (a number that begins with a dash goes right after its "
     "option, as in --bill -7)"},
    {"a negative number with more digits taken for an option",
     {"-O", "csv", "bills", "-12"},
     "tessarin-report: unknown option -12 (a number that begins with a dash goes right after its "
     "option, as in --bill -12)"},
    {"an end of options taken for a number",
     {"bills", "--customer", "--"},
     "tessarin-report: --customer: -- is not a number (a number that begins with a dash goes "
     "right after the option, as in --customer -7)"},
    {"a negative number after an end of options taken for a number",
     {"bills", "--customer", "--", "-5"},
     "tessarin-report: unknown option -5 (a number that begins with a dash goes right after its "
     "option, as in --bill -5)"},
    {"a missing value at the end",
     {"bills", "--customer"},
     "tessarin-report: --customer needs a value"},
    {"a missing name", {"customers", "--name"}, "tessarin-report: --name needs a value"},
    {"a missing short value", {"bills", "-O"}, "tessarin-report: -O needs a value"},
    {"an empty number", {"bills", "--bill="}, "tessarin-report: --bill needs a value"},
    {"an empty folder", {"-C", "", "bills"}, "tessarin-report: -C needs a value"},
    {"an empty output file",
     {"bills", "--output-file="},
     "tessarin-report: --output-file needs a value"},
    {"an option given twice",
     {"bills", "--customer", "1", "--customer", "2"},
     "tessarin-report: --customer given more than once"},
    {"an output format given twice, short and long",
     {"-O", "csv", "bills", "--output-format", "json"},
     "tessarin-report: --output-format given more than once"},
    {"an option of another command",
     {"customers", "--bill", "3"},
     "tessarin-report: --bill is not an option of customers"},
    {"a name filter on the summary",
     {"summary", "--name", "Ann"},
     "tessarin-report: --name is not an option of summary"},
    {"two commands", {"customers", "bills"}, "tessarin-report: not expected here: bills"},
    {"words after a command",
     {"check", "now", "please"},
     "tessarin-report: not expected here: now please"},
    {"an option word after --",
     {"bills", "--", "--bill"},
     "tessarin-report: not expected here: --bill"},
};

class Usage : public ::testing::TestWithParam<usage_case> {
  protected:
    // GoogleTest builds a new fixture object for each case, so no case sees the files of another.
    support::scratch_folder folder_{"report-cli"};
};

// The register is sound, so a refusal can come from nothing but the command line. Comparing the
// folder before and after shows that the mistake was turned down without a trace, even where a
// valid command stood beside it.
TEST_P(Usage, IsAnErrorWithStatusTwoAndAMessage) {
    const usage_case& c = GetParam();
    write_register(folder_);
    const support::folder_snapshot before = folder_.snapshot();
    const support::run_result r = report_test::run_report(c.args, folder_.path());
    // Status 2 is for a command line that cannot be accepted; the tests further down expect 1
    // where a file or folder fails or a check has findings.
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    EXPECT_EQ(r.output, "");
    // The whole of standard error is compared, so one extra line or a missing hint fails the case.
    EXPECT_EQ(r.errors, c.message + "\ntessarin-report: try 'tessarin-report --help'\n");
    EXPECT_EQ(folder_.snapshot(), before);
}

// The words in what become the test names, and GoogleTest needs those to differ within a suite, so
// a new row must not repeat the words of another.
INSTANTIATE_TEST_SUITE_P(Cases, Usage, ::testing::ValuesIn(usage_cases), support::named_by_what{});

// Numbers below 1 stand in damaged registers, and check names them: each
// is taken as the value of its option, however it is written.
TEST(NegativeNumbers, AreTakenAsTheValueOfTheirOption) {
    support::scratch_folder folder("report-cli");
    // INT32_MIN is the lowest number an option accepts; usage_cases holds the refusal of the
    // number one below it.
    folder.write("cust.txt",
                 report_test::customers_file(
                     {{1, "Ann Lee", 5.5f}, {-5, "Neg", 1.0f}, {INT32_MIN, "Low", 2.0f}}));
    folder.write("bill1.txt", report_test::bills_file({{1, 1, "Ann Lee", 5.5f, 120},
                                                       {-7, -5, "Neg", 1.0f, 3},
                                                       {2, INT32_MIN, "Low", 2.0f, 4}}));
    // Each entry pairs a command line with the bill numbers it must list. "-0" is read as the
    // number 0, which no bill has, so the list is empty and the run still succeeds. The last case
    // gives two filters that must both hold: bill 1 belongs to customer 1, not to -5, so nothing
    // is left.
    const std::pair<std::vector<std::string>, std::vector<int>> cases[] = {
        {{"bills", "--bill", "-7"}, {-7}},     {{"bills", "--bill=-7"}, {-7}},
        {{"--customer", "-5", "bills"}, {-7}}, {{"bills", "--customer=-2147483648"}, {2}},
        {{"bills", "--bill", "-0"}, {}},       {{"bills", "--customer", "-5", "--bill", "1"}, {}},
    };
    for (const auto& [args, bills] : cases) {
        std::vector<std::string> with_json = args;
        // JSON lets the test read bill numbers as integers instead of searching text. It can be
        // added to each case because none sets a format itself; a second -O would be refused as
        // given twice.
        with_json.insert(with_json.end(), {"-O", "json"});
        const support::run_result r = report_test::run_report(with_json, folder.path());
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
        std::vector<int> listed;
        for (const nlohmann::json& row : report_test::parse_json(r.output))
            listed.push_back(row.at("bill").get<int>());
        // Comparing whole vectors catches a missing bill, a surplus one and a wrong order alike.
        EXPECT_EQ(listed, bills) << ::testing::PrintToString(args);
    }
}

// The folder stays empty throughout, so help has to be answered without a register to read,
// whether it stands before the command or after it.
TEST(Help, GoesToStandardOutputWithStatusZero) {
    support::scratch_folder folder("report-cli");
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the bare braces after it could not supply one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"-h"},
                                                 {"bills", "--help"},
                                                 {"check", "-h"},
                                                 {"--help", "summary"}}) {
        const support::run_result r = report_test::run_report(args, folder.path());
        EXPECT_TRUE(r.clean_exit()) << r.describe_end();
        EXPECT_TRUE(r.output.starts_with("Usage: tessarin-report")) << r.output;
        EXPECT_EQ(r.errors, "");
    }
    // The general help must name the four commands as well as the options they share. This checks
    // for presence alone, so wording and order may change freely.
    const std::string top = report_test::run_report({"--help"}, folder.path()).output;
    for (const char* word : {"customers", "bills", "summary", "check", "--output-format",
                             "--output-file", "-C DIR", "--version"}) {
        EXPECT_NE(top.find(word), std::string::npos) << word;
    }
}

// What the help of one command must show and must leave out. Entries in own carry their
// placeholder, as in "--from N", so renaming a placeholder in the help text means changing it here
// too; entries in others are bare names.
struct command_help {
    const char* command;
    std::vector<std::string> own;     // the options only this command takes
    std::vector<std::string> others;  // options of other commands
};

TEST(Help, OfACommandListsItsOptionsAndTheCommonOnes) {
    support::scratch_folder folder("report-cli");
    // These must turn up in the help of each command, including check, which has no options of its
    // own.
    const std::vector<std::string> common = {"-C DIR", "-O, --output-format FORMAT",
                                             "-o, --output-file FILE", "-h, --help", "--version"};
    const command_help helps[] = {
        {"customers", {"--name TEXT", "--decimals D"}, {"--customer", "--bill", "--from", "--to"}},
        {"bills",
         {"--customer N", "--bill N", "--from N", "--to M", "--name TEXT", "--decimals D"},
         {}},
        {"summary", {"--from N", "--to M", "--decimals D"}, {"--name", "--customer", "--bill"}},
        {"check", {}, {"--name", "--customer", "--bill", "--from", "--to", "--decimals"}},
    };
    for (const command_help& h : helps) {
        SCOPED_TRACE(h.command);
        const support::run_result r = report_test::run_report({h.command, "--help"}, folder.path());
        EXPECT_TRUE(r.clean_exit()) << r.describe_end();
        EXPECT_TRUE(
            r.output.starts_with(std::string("Usage: tessarin-report [-C DIR] ") + h.command))
            << r.output;
        for (const std::string& option : h.own)
            EXPECT_NE(r.output.find(option), std::string::npos) << option;
        for (const std::string& option : common)
            EXPECT_NE(r.output.find(option), std::string::npos) << option;
        // This is a plain search of the whole text, so even a passing mention of another command's
        // option in an explanation fails the test.
        for (const std::string& option : h.others)
            EXPECT_EQ(r.output.find(option), std::string::npos) << option;
    }
}

// The three programs name themselves and the release alike.
TEST(Version, IsOneFormForTheThreePrograms) {
    support::scratch_folder folder("report-cli");
    // std::pair deduces its types by value, so string literals of different lengths all become
    // const char* pairs. The braced list needs that, since its elements must share one type.
    for (const auto& [path, name] :
         {std::pair{TESSARIN_REPORT, "tessarin-report"},
          std::pair{TESSARIN_PASSWD, "tessarin-passwd"}, std::pair{TESSARIN_MENU, "tessarin"}}) {
        SCOPED_TRACE(name);
        support::launch_options options;
        options.argv = {path, "--version"};
        options.folder = folder.path();
        options.whole_input = "";
        const support::run_result r = support::run(options, "");
        EXPECT_TRUE(r.clean_exit()) << r.describe_end();
        // TESSARIN_RELEASE is joined to the literals around it while compiling, so it must be
        // defined as a quoted string and not as a bare number.
        EXPECT_EQ(r.output, std::string(name) + " (Tessarin) " TESSARIN_RELEASE "\n");
        EXPECT_EQ(r.errors, "");
    }
    // Asking for the version must not leave a log, settings or any other file in the folder the
    // program starts in.
    EXPECT_TRUE(folder.snapshot().empty()) << support::describe(folder.snapshot());
}

// tessarin answers --help without a login; any other argument is ignored
// and the program starts as ever (here: without settings, it says so).
TEST(Menu, AnswersHelpAndIgnoresOtherArguments) {
    support::scratch_folder folder("report-cli");
    // The second command line puts an unknown argument first, to show that the menu passes over it
    // and still finds --help.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--bogus", "--help"}}) {
        support::launch_options options;
        options.argv = {TESSARIN_MENU};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.folder = folder.path();
        options.whole_input = "";
        const support::run_result r = support::run(options, "");
        EXPECT_TRUE(r.clean_exit()) << r.describe_end();
        EXPECT_TRUE(r.output.starts_with("Usage: tessarin [--help | --version]\n")) << r.output;
        // Every program the build installs, each named at the start of a line.
        std::istringstream programs(TESSARIN_PROGRAM_NAMES);
        std::string program;
        int named = 0;
        while (programs >> program) {
            // The menu program is the one giving the help, so it is not looked for in its own
            // list.
            if (program == "tessarin") continue;
            ++named;
            // The line break and two blanks tie the name to the start of a line, and the blank
            // after it keeps a program from being found through a longer name that begins the same
            // way.
            EXPECT_NE(r.output.find("\n  " + program + " "), std::string::npos)
                << program << " in\n"
                << r.output;
        }
        // If the list of names came out empty or cut short, the loop above would check little or
        // nothing and still pass; this count prevents that.
        EXPECT_GE(named, 3) << TESSARIN_PROGRAM_NAMES;
    }
    support::launch_options options;
    // Neither word asks for help: "help" lacks its dashes. The program therefore has to go on to
    // its normal start.
    options.argv = {TESSARIN_MENU, "--bogus", "help"};
    options.folder = folder.path();
    options.whole_input = "";
    // The test never creates none.conf, and naming it explicitly keeps settings that exist on the
    // machine from changing the outcome.
    options.env = {{"TESSARIN_CONFIG", folder.file("none.conf")}};
    const support::run_result r = support::run(options, "");
    // Without a terminal the settings error is the caller's to see: status 1.
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_TRUE(r.output.starts_with("\n Tessarin cannot start: ")) << r.output;
}

TEST(Options, MayStandBeforeOrAfterTheCommand) {
    support::scratch_folder folder("report-cli");
    // make_folder returns a full path. Cutting off the scratch folder's path and the slash after
    // it leaves "reg", the relative name that write_register expects.
    write_register(folder, folder.make_folder("reg").substr(folder.path().size() + 1));
    const std::string expected =
        "bill,customer,name,price,units,total\r\n2,2,Bo Smith,2.250000,7,15.750000\r\n";
    // Different spellings of a single request, each of which must give the same bytes. "--bi"
    // works where "--output" did not in usage_cases, because --bill is the one option of bills
    // that begins with it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-C", "reg", "-O", "csv", "bills", "--bill", "2"},
          {"bills", "--bill", "2", "-C", "reg", "--output-format", "csv"},
          {"-C", "reg", "bills", "-O", "csv", "--bill=2"},
          // The format in any case, a long option shortened, a value joined.
          {"-Creg", "bills", "-O", "CSV", "--bi", "2"},
          {"--output-format=Csv", "bills", "--bill", "2", "-C", "reg"}}) {
        const support::run_result r = report_test::run_report(args, folder.path());
        EXPECT_TRUE(r.clean_exit()) << r.errors;
        EXPECT_EQ(r.output, expected);
    }
}

// A way to put something other than a plain file at a given name. plant is an ordinary function
// pointer, so the lambdas below must capture nothing; their auto parameter takes the type named
// here.
struct not_plain_case {
    const char* what;
    void (*plant)(const support::scratch_folder& f, const char* name);
};

// The case's own words, in test names and messages.
void PrintTo(const not_plain_case& c, std::ostream* os) {
    *os << c.what;
}

// Each kind would mislead a reader that simply opened the name: a FIFO can block until a writer
// comes, /dev/zero never ends, and a link can lead out of the register. An ASSERT inside a lambda
// leaves just that lambda, but the failure still counts against the test.
const not_plain_case not_plain_cases[] = {
    {"a folder", [](const auto& f, const char* name) { f.make_folder(name); }},
    {"a link to a record file elsewhere",
     [](const auto& f, const char* name) {
         // The link's target is a proper customer record. The listing therefore has to refuse the
         // link for being one, not because of what it would read through it.
         f.write("elsewhere", report_test::customer_record(1, "Outside", 1.0f));
         ASSERT_EQ(::symlink("elsewhere", f.file(name).c_str()), 0);
     }},
    {"a FIFO",
     [](const auto& f, const char* name) { ASSERT_EQ(::mkfifo(f.file(name).c_str(), 0600), 0); }},
    {"a link to a device",
     [](const auto& f, const char* name) {
         ASSERT_EQ(::symlink("/dev/zero", f.file(name).c_str()), 0);
     }},
};

class NotPlain : public ::testing::TestWithParam<not_plain_case> {};

TEST_P(NotPlain, IsRefusedByAListingWithStatusOne) {
    // Each command is paired with the data file it lists. The folder is made anew in each round
    // and holds nothing but what was planted, so the message can only be about that entry.
    for (const auto& [command, file] :
         {std::pair{"customers", "cust.txt"}, std::pair{"bills", "bill1.txt"}}) {
        support::scratch_folder folder("report-cli");
        GetParam().plant(folder, file);
        const support::folder_snapshot before = folder.snapshot();
        const support::run_result r = report_test::run_report({command}, folder.path());
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
        EXPECT_EQ(r.errors, std::string("tessarin-report: ") + file +
                                ": is not a plain file; nothing written\n");
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(folder.snapshot(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotPlain, ::testing::ValuesIn(not_plain_cases),
                         support::named_by_what{});

TEST(MissingFolder, IsSaidWithStatusOne) {
    support::scratch_folder folder("report-cli");
    // The message repeats the folder as it was given to -C, without turning it into a full path.
    const support::run_result r =
        report_test::run_report({"-C", "nowhere", "customers"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(1));
    EXPECT_EQ(
        r.errors,
        "tessarin-report: nowhere: cannot open: No such file or directory; nothing written\n");
}

TEST(UnreadableRecords, AreSaidWithStatusOne) {
    // The superuser may read a file whatever its permission bits say, so the refusal can be seen
    // only from another account, and switching to one takes root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    support::scratch_folder folder("report-cli");
    // The folder is then opened to everybody while cust.txt stays with its owner. The other user
    // can enter and read the folder, so the refusal has to come from the record file.
    write_register(folder);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.file("cust.txt").c_str(), 0600);
    const support::run_result r =
        report_test::run_report_as(report_test::nobody_uid(), {"customers"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(1));
    EXPECT_EQ(r.errors,
              "tessarin-report: cust.txt: cannot open: Permission denied; nothing written\n");
}

// The register lies in a subfolder and the report starts above it. Names after -o and files found
// through -C thus resolve to different places, and a mix-up between the two shows.
class OutputFile : public ::testing::Test {
  protected:
    void SetUp() override { write_register(folder_, reg_); }
    support::run_result run(const std::vector<std::string>& args) {
        return report_test::run_report(args, folder_.path());
    }

    support::scratch_folder folder_{"report-out"};
    // This reads folder_ while it is being initialised. Members are built in the order of their
    // declaration, so it must stay below folder_.
    std::string reg_ = folder_.make_folder("reg").substr(folder_.path().size() + 1);
};

// The bills of write_register as CSV.
const std::string bills_csv =
    "bill,customer,name,price,units,total\r\n1,1,Ann Lee,5.500000,120,660.000000\r\n"
    "2,2,Bo Smith,2.250000,7,15.750000\r\n";

TEST_F(OutputFile, IsWrittenFromTheStartFolderAndReplacedWhole) {
    folder_.write("bills.csv", "an older export that is longer than the new one\n", 0640);
    // -C moves the search for the register but not the output: bills.csv is meant from the start
    // folder, where the older file lies.
    const support::run_result r = run({"-C", "reg", "bills", "-O", "csv", "-o", "bills.csv"});
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(folder_.contents("bills.csv"), bills_csv);
    struct stat st {};
    ASSERT_EQ(::stat(folder_.file("bills.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U) << "the replaced file keeps its permission bits";
    // A snapshot counts reg as one entry and does not list what is inside it. A temporary file
    // left beside bills.csv would make the count three.
    const support::folder_snapshot files = folder_.snapshot();
    EXPECT_EQ(files.size(), 2U) << support::describe(
        files);  // reg and bills.csv, nothing left beside
}

TEST_F(OutputFile, MayBeANewFileInTheRegisterFolderUnderAnotherName) {
    // The register's folder is not closed to output as such; just the names that belong to the
    // register are. With no -O the report is the text table, so the expected column widths are
    // part of the format.
    const support::run_result r = run({"-C", "reg", "customers", "-o", "reg/customers.txt"});
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(folder_.contents("reg/customers.txt"),
              "  number  name                        price\n"
              "       1  Ann Lee                  5.500000\n"
              "       2  Bo Smith                 2.250000\n");
}

TEST_F(OutputFile, NeverWritesAFileOfTheRegister) {
    support::scratch_folder other("report-out");
    write_register(other);
    // A second name of the same file shares its inode and has a path of its own, so comparing
    // paths would not recognise it. The symbolic link tests the other way of reaching a register
    // file from outside.
    ASSERT_EQ(::link(folder_.file("reg/bill1.txt").c_str(), folder_.file("hard-link").c_str()), 0);
    ASSERT_EQ(::symlink("reg/cus.txt", folder_.file("soft-link").c_str()), 0);
    const support::folder_snapshot before = folder_.snapshot();
    const std::string outside = other.path();
    // Besides the four files present, the list has names the register uses but does not hold at
    // the moment, such as temp.txt, edit.txt and those ending in .new. They must be refused
    // although there is no file to compare with. The paths with dots and the full path reach the
    // same files by other routes.
    const std::vector<std::string> names = {"reg/cust.txt",
                                            "reg/bill1.txt",
                                            "reg/cus.txt",
                                            "reg/bi.txt",
                                            "reg/temp.txt",
                                            "reg/cust.txt.new",
                                            "reg/cus.txt.new",
                                            "reg/bi.txt.new",
                                            "./reg/../reg/cust.txt",
                                            "hard-link",
                                            "soft-link",
                                            folder_.file("reg/bill1.txt"),
                                            "reg/edit.txt",
                                            "./reg/../reg/edit.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const support::run_result r = run({"-C", "reg", "bills", "-o", name});
        // An output name inside the register counts as a mistake on the command line, hence 2 and
        // not the 1 of a failed write.
        EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
        EXPECT_EQ(r.errors,
                  "tessarin-report: " + name +
                      ": is a file of the register, and no output is ever written there\n");
        EXPECT_EQ(folder_.snapshot(), before);
    }
    // The same from inside the register, by a path that leaves it and comes back.
    const support::run_result r =
        report_test::run_report({"bills", "-o", "../" + reg_ + "/cust.txt"}, folder_.file(reg_));
    EXPECT_TRUE(r.status.exited_with(2)) << r.errors;
    EXPECT_EQ(folder_.snapshot(), before);
    // Another register's files are just files.
    EXPECT_TRUE(run({"-C", "reg", "bills", "-o", outside + "/notes.txt"}).clean_exit());
}

}  // namespace

namespace storage {
// The entry by its name, in test names and messages.
void PrintTo(const register_entry& e, std::ostream* os) {
    *os << e.name;
}
}  // namespace storage

namespace {

// A link beside the register to each of its files, every one of them there.
class OutputLinkedToTheRegister : public OutputFile,
                                  public ::testing::WithParamInterface<storage::register_entry> {
  protected:
    // The base class has to plant the register first. The loop then adds a file for each name of
    // register_table that is still absent, so the link made last always leads to something that
    // exists; files already there keep their records.
    void SetUp() override {
        OutputFile::SetUp();
        for (const storage::register_entry& e : storage::register_table) {
            if (!folder_.exists(reg_ + "/" + e.name)) folder_.write(reg_ + "/" + e.name, "3");
        }
        // A relative link is resolved from the folder that holds it, so "reg/" and the name lead
        // into the register from beside it.
        ASSERT_EQ(::symlink((reg_ + "/" + GetParam().name).c_str(), folder_.file("out").c_str()),
                  0);
    }
};

TEST_P(OutputLinkedToTheRegister, IsRefusedAndNothingIsWritten) {
    // Taken of reg itself, because a snapshot of the folder above would not list the files within
    // it.
    const support::folder_snapshot before = support::snapshot_of(folder_.file(reg_));
    const support::run_result r = run({"-C", "reg", "customers", "-O", "csv", "-o", "out"});
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    EXPECT_EQ(
        r.errors,
        "tessarin-report: out: is a file of the register, and no output is ever written there\n");
    EXPECT_EQ(support::snapshot_of(folder_.file(reg_)), before);
    EXPECT_EQ(folder_.snapshot().size(), 2U) << "reg and the link, nothing beside";
}

// The cases come from the register's own table, so a file added there is tested without a change
// here. File names contain dots, which GoogleTest does not accept in a test name, so case_name
// reworks them.
INSTANTIATE_TEST_SUITE_P(EachFile, OutputLinkedToTheRegister,
                         ::testing::ValuesIn(storage::register_table),
                         [](const auto& entry) { return support::case_name(entry.param.name); });

TEST_F(OutputFile, ThatCannotBeWrittenIsAnErrorWithStatusOne) {
    // /dev/full opens normally and then fails each write for lack of space, which tests the late
    // failure. The second run fails early: there is no folder in which a new file could be made.
    const support::run_result r = run({"-C", "reg", "bills", "-o", "/dev/full"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, "tessarin-report: /dev/full: cannot write: No space left on device\n");
    const support::run_result missing = run({"-C", "reg", "bills", "-o", "no/such/folder.csv"});
    EXPECT_TRUE(missing.status.exited_with(1));
    EXPECT_EQ(
        missing.errors,
        "tessarin-report: no/such/folder.csv: cannot create a file beside it: No such file or "
        "directory; nothing written\n");
}

TEST_F(OutputFile, KeepsTheOldFileWhenTheReportCannotBeMade) {
    folder_.write("bills.csv", "old");
    // A folder in place of the data file makes the report fail on its input, after a valid output
    // name was given.
    folder_.remove("reg/bill1.txt");
    folder_.make_folder("reg/bill1.txt");
    const support::run_result r = run({"-C", "reg", "bills", "-o", "bills.csv"});
    EXPECT_TRUE(r.status.exited_with(1));
    // As an output file was named, the message ends by saying that this file is unchanged, where a
    // report to standard output says that nothing was written.
    EXPECT_EQ(r.errors,
              "tessarin-report: reg/bill1.txt: is not a plain file; bills.csv is unchanged\n");
    EXPECT_EQ(folder_.contents("bills.csv"), "old");
    EXPECT_EQ(folder_.snapshot().size(), 2U) << "a new file was left beside the old";
}

// A link at the name leads to the file that gets the report whole; the
// link stays, and the new file is made beside its target, not beside it.
class OutputThroughALink : public OutputFile {
  protected:
    // The base class's register comes first, then the old export in a folder of its own and the
    // link to it. The mode 0640 is set so that ReplacesTheFileItLeadsTo can tell whether it was
    // kept.
    void SetUp() override {
        OutputFile::SetUp();
        folder_.make_folder("exports");
        folder_.write("exports/bills.csv", old_export, 0640);
        ASSERT_EQ(::symlink("exports/bills.csv", folder_.file("latest.csv").c_str()), 0);
    }

    // A new file left beside the link would be a fourth entry at the top, and one left beside the
    // target a second entry in exports. Comparing the entry itself shows that the link was not
    // replaced by a plain file.
    void expect_the_link_and_nothing_beside() {
        const support::folder_snapshot top = folder_.snapshot();
        EXPECT_EQ(top.size(), 3U) << support::describe(top);  // reg, exports, latest.csv
        EXPECT_EQ(top.at("latest.csv"), support::file_entry::link_to("exports/bills.csv"));
        const support::folder_snapshot exports = support::snapshot_of(folder_.file("exports"));
        EXPECT_EQ(exports.size(), 1U) << support::describe(exports);
    }

    const std::string old_export = "last month's export\n";
};

TEST_F(OutputThroughALink, ReplacesTheFileItLeadsTo) {
    const support::run_result r = run({"-C", "reg", "bills", "-O", "csv", "-o", "latest.csv"});
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(folder_.contents("exports/bills.csv"), bills_csv);
    struct stat st {};
    ASSERT_EQ(::stat(folder_.file("exports/bills.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U) << "the replaced file keeps its permission bits";
    expect_the_link_and_nothing_beside();
}

// The message speaks of latest.csv, the name the user gave, although the bytes that must survive
// are those of exports/bills.csv.
TEST_F(OutputThroughALink, LeavesTheFileItLeadsToWhenTheReportCannotBeMade) {
    folder_.remove("reg/bill1.txt");
    folder_.make_folder("reg/bill1.txt");
    const support::run_result r = run({"-C", "reg", "bills", "-o", "latest.csv"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-report: reg/bill1.txt: is not a plain file; latest.csv is unchanged\n");
    EXPECT_EQ(folder_.contents("exports/bills.csv"), old_export);
    expect_the_link_and_nothing_beside();
}

TEST_F(OutputThroughALink, ToNothingIsRefusedAndMakesNothing) {
    // With its target gone the link still exists. Opening it to create a file would quietly make
    // exports/bills.csv, so the report has to notice the dangling link and stop.
    folder_.remove("exports/bills.csv");
    const support::run_result r = run({"-C", "reg", "bills", "-o", "latest.csv"});
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors,
              "tessarin-report: latest.csv: is a link to a file that does not exist; nothing "
              "written\n");
    EXPECT_TRUE(support::snapshot_of(folder_.file("exports")).empty());
}

TEST_F(OutputFile, ThatIsNoPlainFileIsWrittenThrough) {
    // A device or pipe cannot be swapped for a new file, so the report writes straight into it and
    // the test finds the rows in the captured output. A dash as the name must give the same bytes.
    const support::run_result r = run({"-C", "reg", "bills", "-O", "json", "-o", "/dev/stdout"});
    EXPECT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(report_test::parse_json(r.output).size(), 2U);
    const support::run_result dash = run({"-C", "reg", "bills", "-O", "json", "-o", "-"});
    EXPECT_EQ(dash.output, r.output);
}

TEST_F(OutputFile, OfACheckHoldsItsFindings) {
    // An empty temp.txt gives the check one finding. Status 1 then reports the finding and not a
    // failed write: the file is there and holds the text. Paths in it carry the reg/ of -C, so the
    // suggested command fits the folder the user started from.
    folder_.write("reg/temp.txt", "");
    const support::run_result r = run({"-C", "reg", "check", "-o", "found.txt"});
    EXPECT_TRUE(r.status.exited_with(1));
    EXPECT_EQ(
        folder_.contents("found.txt"),
        "reg/temp.txt: is left over from a change of bill1.txt that did not finish; remove it "
        "while no change runs: `flock reg sh -c 'rm reg/temp.txt'`; it holds nothing "
        "bill1.txt lacks\n");
}

// The report started by a shell that sends its standard output where
// redirection says ("> FILE", ">> FILE"), as an operator's shell does.
support::run_result run_redirected(const std::vector<std::string>& args,
                                   const std::string& redirection, const std::string& folder) {
    support::launch_options options = report_test::report_options(args, folder);
    // After the script, the first word becomes $0 and the rest become "$@", so the extra "sh"
    // keeps the program's path from being swallowed. exec puts the report in the shell's place,
    // which makes the exit status seen here the report's own. The redirection goes into the script
    // unquoted and must be valid shell text.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh"};
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    options.argv = argv;
    return support::run(options, "");
}

// One way for standard output to end up in a register file. The shell opens the file before the
// report runs, so the report gets no name for it and has to recognise the open file.
struct redirect_case {
    const char* what;
    bool from_register;  // started in the register's folder, else beside it with -C reg
    std::vector<std::string> args;
    std::string redirection;
    std::string named;  // the register's file the message names
};

// The case's own words, in test names and messages.
void PrintTo(const redirect_case& c, std::ostream* os) {
    *os << c.what;
}

// named is the register's own name for the file with the folder of -C before it, whatever words
// the shell used: ">> hard-link" is reported as reg/bill1.txt, and "-C reg/" still gives
// reg/bi.txt with one slash. Help and version are here because they too would write into the file.
const redirect_case redirect_cases[] = {
    {"appended to the customers", true, {"customers"}, ">> cust.txt", "cust.txt"},
    {"written over the bills", true, {"bills"}, "> bill1.txt", "bill1.txt"},
    {"a summary appended to the bills",
     true,
     {"summary", "-O", "csv"},
     ">> bill1.txt",
     "bill1.txt"},
    {"a check appended to a counter", true, {"check"}, ">> bi.txt", "bi.txt"},
    {"help appended to the customers", true, {"--help"}, ">> cust.txt", "cust.txt"},
    {"the version appended to a counter", true, {"--version"}, ">> cus.txt", "cus.txt"},
    {"the register named by -C",
     false,
     {"-C", "reg", "customers"},
     ">> reg/cus.txt",
     "reg/cus.txt"},
    {"by another path to the same file",
     false,
     {"-C", "reg/", "bills"},
     ">> ./reg/../reg/bi.txt",
     "reg/bi.txt"},
    {"by a second name of a data file",
     false,
     {"-C", "reg", "bills"},
     ">> hard-link",
     "reg/bill1.txt"},
    {"by a link to a data file", false, {"-C", "reg", "bills"}, ">> soft-link", "reg/cus.txt"},
    {"a leftover of a deletion", false, {"-C", "reg", "bills"}, ">> reg/temp.txt", "reg/temp.txt"},
    {"a new counter's file", false, {"-C", "reg", "bills"}, ">> reg/bi.txt.new", "reg/bi.txt.new"},
    {"a correction's new customer file",
     false,
     {"-C", "reg", "bills"},
     ">> reg/cust.txt.new",
     "reg/cust.txt.new"},
    {"the mark of a correction", false, {"-C", "reg", "bills"}, ">> reg/edit.txt", "reg/edit.txt"},
};

// A register in reg, with a leftover and a new counter's file, a second
// name of its bills and a link to its customer counter beside it.
class Redirected : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.make_folder("reg");
        write_register(folder_, "reg");
        folder_.write("reg/temp.txt", report_test::bill_record(1, 1, "Ann Lee", 5.5f, 120));
        folder_.write("reg/bi.txt.new", "3");
        folder_.write("reg/cust.txt.new", report_test::customer_record(1, "Ann Lee", 5.5f));
        folder_.write("reg/edit.txt", "reprice 1 5.5\n");
        ASSERT_EQ(::link(folder_.file("reg/bill1.txt").c_str(), folder_.file("hard-link").c_str()),
                  0);
        ASSERT_EQ(::symlink("reg/cus.txt", folder_.file("soft-link").c_str()), 0);
    }
    // The start folder's entries and the register's, by name.
    support::folder_snapshot everything() const {
        // A plain snapshot does not look inside reg, so that entry is dropped and the register's
        // files are added one by one under "reg/" and their names.
        support::folder_snapshot all = folder_.snapshot();
        all.erase("reg");
        // The list goes beyond what SetUp plants: cus.txt.new and bills.csv are absent at first.
        // An absent file is left out of the map, so one that appears during a run shows up as a
        // difference.
        for (const char* name :
             {"cust.txt", "bill1.txt", "cus.txt", "bi.txt", "temp.txt", "cust.txt.new",
              "cus.txt.new", "bi.txt.new", "edit.txt", "bills.csv"}) {
            const std::string path = std::string("reg/") + name;
            if (std::optional<std::string> bytes = folder_.read(path)) all[path] = *bytes;
        }
        return all;
    }

    support::scratch_folder folder_{"report-stdout"};
};

class StandardOutput : public Redirected, public ::testing::WithParamInterface<redirect_case> {};

TEST_P(StandardOutput, ThatIsAFileOfTheRegisterIsRefusedAndGetsNothing) {
    const redirect_case& c = GetParam();
    const support::folder_snapshot before = everything();
    const std::string start = c.from_register ? folder_.file("reg") : folder_.path();
    const support::run_result r = run_redirected(c.args, c.redirection, start);
    EXPECT_TRUE(r.status.exited_with(2)) << r.describe_end();
    EXPECT_EQ(r.errors, "tessarin-report: standard output is " + c.named +
                            ", a file of the register, and no output is ever written there\n");
    support::folder_snapshot expected = before;
    // "> FILE" is the shell's: it empties the file before the report starts.
    if (c.redirection.starts_with("> ")) {
        // The case started in the register's folder, so named is bare and gets its "reg/" here. A
        // new "> " case with -C reg would have the prefix twice. Appending with ">>" changes
        // nothing by itself, so those cases expect the files as they were.
        expected["reg/" + c.named] = "";
        if (c.named == "bill1.txt") expected["hard-link"] = "";  // the same file
    }
    EXPECT_EQ(everything(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardOutput, ::testing::ValuesIn(redirect_cases),
                         [](const auto& test) {
                             std::string name;
                             // Turns the words into a name GoogleTest accepts: "help appended to
                             // the customers" becomes help_appended_to_the_customers. The cast is
                             // needed because isalnum is undefined for negative values, which a
                             // plain char can have.
                             for (char ch : std::string(test.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(Redirected, StandardOutputThatIsAnyOtherFileGetsTheReport) {
    // A file named like a data file but outside the register is no file of it.
    folder_.write("cust.txt", "before\n");
    // The file shares its name with a data file but is a different one, so the report must judge
    // by identity and not by name. The old line at its start shows that the output was appended.
    const support::run_result r =
        run_redirected({"-C", "reg", "bills", "-O", "csv"}, ">> cust.txt", folder_.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    const std::string report =
        "bill,customer,name,price,units,total\r\n1,1,Ann Lee,5.500000,120,660.000000\r\n"
        "2,2,Bo Smith,2.250000,7,15.750000\r\n";
    EXPECT_EQ(folder_.contents("cust.txt"), "before\n" + report);
    // Here the output lies inside the register's folder, but under a name that the register does
    // not use.
    const support::run_result beside =
        run_redirected({"bills", "-O", "csv"}, "> bills.csv", folder_.file("reg"));
    EXPECT_TRUE(beside.clean_exit()) << beside.describe_end() << beside.errors;
    EXPECT_EQ(folder_.contents("reg/bills.csv"), report);
}

// The lock of a change, held here as another session's would be.
class held_lock {
  public:
    explicit held_lock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~held_lock() { release(); }
    // Closing the descriptor drops the lock. Setting it to -1 lets the destructor call this again
    // after a test has already released the lock.
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// Whether /proc/locks shows the process waiting for a lock.
bool waits_for_a_lock(pid_t pid) {
    // Linux marks a waiting request in this file with "->", while a lock that is held has no
    // arrow. The file is opened anew on each call, because the tests ask repeatedly until the
    // state changes.
    std::ifstream locks("/proc/locks");
    std::string line;
    std::string tag = " ";  // built in steps: GCC 12 warns wrongly about the sum at -O3
    tag += std::to_string(pid);
    tag += ' ';
    while (std::getline(locks, line)) {
        // The blanks around the number keep process 123 from matching a line about process 1234.
        if (line.find("-> FLOCK") != std::string::npos && line.find(tag) != std::string::npos)
            return true;
    }
    return false;
}

TEST(Lock, TheReportWaitsForAChangeToEndAndThenReads) {
    support::scratch_folder folder("report-lock");
    write_register(folder);
    // Taken before the report is started, so the report cannot slip through before the change
    // begins.
    held_lock change(folder.path());
    support::child_process report(
        report_test::report_options({"bills", "-O", "csv"}, folder.path()));
    // Polls each millisecond instead of sleeping for a fixed time, and gives up at the deadline so
    // that a report that never waits fails the test and does not hang it.
    const auto deadline = support::deadline_after(support::hang_limit);
    while (!waits_for_a_lock(report.pid()) && support::clock::now() < deadline) ::usleep(1000);
    ASSERT_TRUE(waits_for_a_lock(report.pid())) << "the report is not waiting for the lock";
    // What the change stores while it holds the lock is what the report sees.
    folder.append("bill1.txt", report_test::bill_record(3, 1, "Ann Lee", 5.5f, 1));
    // Output at this point would mean that the report had begun to write before the change was
    // over.
    EXPECT_EQ(report.output(), "");
    change.release();
    const support::exit_status status = report.finish(support::deadline_after(support::hang_limit));
    EXPECT_TRUE(status.exited_with(0)) << status.describe() << report.errors();
    // Three bills and the header make four rows; the third bill was stored after the report had
    // started to wait.
    EXPECT_EQ(report_test::csv_rows(report.output()).size(), 4U) << report.output();
}

TEST(Lock, TheSummaryWaitsForAChangeToEndAndThenReadsBothFiles) {
    support::scratch_folder folder("report-lock");
    write_register(folder);
    held_lock change(folder.path());
    support::child_process report(
        report_test::report_options({"summary", "-O", "csv"}, folder.path()));
    const auto deadline = support::deadline_after(support::hang_limit);
    while (!waits_for_a_lock(report.pid()) && support::clock::now() < deadline) ::usleep(1000);
    ASSERT_TRUE(waits_for_a_lock(report.pid())) << "the summary is not waiting for the lock";
    // A registration and its first bill, stored while the change holds the lock.
    folder.append("cust.txt", report_test::customer_record(3, "Cy Dee", 1.5f));
    // The new customer and the bill go into two files. A summary that had read either of them
    // before getting the lock would miss one half of the pair.
    folder.append("bill1.txt", report_test::bill_record(3, 3, "Cy Dee", 1.5f, 4));
    change.release();
    const support::exit_status status = report.finish(support::deadline_after(support::hang_limit));
    EXPECT_TRUE(status.exited_with(0)) << status.describe() << report.errors();
    const auto rows = report_test::csv_rows(report.output());
    ASSERT_EQ(rows.size(), 4U) << report.output();
    // Row 0 is the header, so row 3 is the new customer: one bill of 4 units at 1.5, which makes
    // 6.000000.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"3", "Cy Dee", "1", "4", "6.000000"}));
}

// A shutdown's SIGTERM, and one signal of each kind that ends a program.
std::vector<support::named_signal> signals_during_the_wait() {
    std::vector<support::named_signal> all = {{"TERM", SIGTERM}};
    // The names become test names, so none from the support list may be TERM again.
    for (const support::named_signal& s : support::one_ending_signal_of_each_kind())
        all.push_back(s);
    return all;
}

class SignalDuringTheWait : public ::testing::TestWithParam<support::named_signal> {};

TEST_P(SignalDuringTheWait, LeavesNoPartOfTheOutputFile) {
    const int sig = GetParam().number;
    support::scratch_folder folder("report-lock");
    write_register(folder);
    folder.write("bills.csv", "the old export");
    // The held lock stops the report at a known point, with its output begun and nothing yet read
    // under the lock, so the signal arrives at the same stage in each run.
    held_lock change(folder.path());
    support::child_process report(
        report_test::report_options({"bills", "-o", "bills.csv"}, folder.path()));
    const auto deadline = support::deadline_after(support::hang_limit);
    while (!waits_for_a_lock(report.pid()) && support::clock::now() < deadline) ::usleep(1000);
    ASSERT_TRUE(waits_for_a_lock(report.pid())) << "the report is not waiting for the lock";
    // The register's four files and bills.csv make five. A sixth shows that the new file already
    // exists; without this check the count at the end could pass although there had been nothing
    // to clear away.
    EXPECT_GT(folder.snapshot().size(), 5U) << "no new file beside bills.csv while it waits";
    report.signal(sig);
    const support::exit_status status = report.finish(support::deadline_after(support::hang_limit));
    // The report must remove its unfinished file and still die of the signal itself, so that
    // whoever started it sees the true cause and not an ordinary exit status.
    EXPECT_TRUE(status.ended_by(sig)) << status.describe();
    EXPECT_EQ(folder.contents("bills.csv"), "the old export");
    EXPECT_EQ(folder.snapshot().size(), 5U) << support::describe(folder.snapshot());
}

INSTANTIATE_TEST_SUITE_P(Lock, SignalDuringTheWait, ::testing::ValuesIn(signals_during_the_wait()),
                         [](const auto& test) { return test.param.name; });

TEST(Lock, AReportThatIsNotReadHoldsNoChangeUpAndSeesNoLaterRecord) {
    support::scratch_folder folder("report-lock");
    std::vector<bill> bills;
    // Each row takes at least 33 bytes as CSV, so 20000 of them exceed 650 000 bytes, while a
    // Linux pipe holds 65 536 by default. The report therefore cannot finish before somebody
    // reads.
    for (std::int32_t i = 1; i <= 20000; ++i) bills.push_back({i, 1, "Ann Lee", 5.5f, i});
    folder.write("cust.txt", report_test::customers_file({{1, "Ann Lee", 5.5f}}));
    folder.write("bill1.txt", report_test::bills_file(bills));
    support::child_process report(
        report_test::report_options({"bills", "-O", "csv"}, folder.path()));
    // Its first row is out: its files are open, their sizes noted. Its
    // output (far more than a pipe holds) waits for a reader.
    report.read_until("\r\n1,1,", 0, support::deadline_after(support::hang_limit));
    const int fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // This descriptor was opened separately, so its lock competes with the report's like that of
    // another process. LOCK_NB makes the call fail at once if the report still holds the lock,
    // where a plain request would wait.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the report still holds the lock";
    folder.append("bill1.txt", report_test::bill_record(20001, 1, "Ann Lee", 5.5f, 1));
    ::close(fd);
    const support::exit_status status = report.finish(support::deadline_after(support::hang_limit));
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
    const auto rows = report_test::csv_rows(report.output());
    // The header and the 20000 bills that were there at the start. Had the report read on to the
    // new end of the file, bill 20001 would make it 20002 rows and would also be the last one.
    ASSERT_EQ(rows.size(), 20001U);
    EXPECT_EQ(rows.back()[0], "20000");
}

}  // namespace
