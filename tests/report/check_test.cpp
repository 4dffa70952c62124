// tessarin-report check: a sound register, and each planted problem alone
// in one, found and said as "FILE: what"; the files are byte for byte the
// same afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "planted_registers.hpp"
#include "report_runs.hpp"
#include "support/case_name.hpp"
#include "support/quote.hpp"

namespace {

using report_test::bill;
using report_test::bills_with;
using report_test::by_hand;
using report_test::customer;
using report_test::customers_with;
using report_test::damaged_bills;
using report_test::finding;
using report_test::nobodys_bill;
using report_test::not_plain;
using report_test::not_rising;
using report_test::planted_problem;
using report_test::planted_problems;
using report_test::removable;
using report_test::txt_lines;
using report_test::write_sound;

// GoogleTest builds a new fixture for each test and parameter, so every planted problem starts in
// a scratch folder of its own.
class Check : public ::testing::TestWithParam<planted_problem> {
  protected:
    support::scratch_folder folder_{"report-check"};
};

// The baseline for the planted cases: they begin with the same write_sound, so a finding there
// comes from what was planted and not from the register under it.
TEST(SoundRegister, HasNothingToReport) {
    support::scratch_folder folder("report-check");
    write_sound(folder);
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.output << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    const support::run_result json =
        report_test::run_report({"check", "-O", "json"}, folder.path());
    // With no findings JSON is still a complete document, an empty array, while the plain text
    // above is empty.
    EXPECT_EQ(json.output, "[]\n");
}

// The findings are compared as one text, so their order and number count as well as their words.
TEST_P(Check, FindsThePlantedProblemAndChangesNothing) {
    const planted_problem& p = GetParam();
    write_sound(folder_);
    p.plant(folder_);
    // Taken after the planting and before the run, so the comparison at the end shows what the
    // check itself did to the folder.
    const support::folder_snapshot before = folder_.snapshot();
    const support::run_result r = report_test::run_report({"check"}, folder_.path());
    EXPECT_EQ(r.output, txt_lines(p.findings));
    EXPECT_EQ(r.errors, "");
    // The status follows the findings: 0 when the case expects none, 1 as soon as there is one. A
    // planted state with an empty list of findings must therefore pass as sound.
    EXPECT_TRUE(r.status.exited_with(p.findings.empty() ? 0 : 1)) << r.describe_end();
    EXPECT_EQ(folder_.snapshot(), before) << "check changed the folder";
}

// The text form joins file and problem as "FILE: what"; JSON and CSV keep them in separate fields.
// Joining them again here lets one list of expected findings serve all the formats.
TEST_P(Check, GivesTheSameFindingsAsJsonAndCsv) {
    const planted_problem& p = GetParam();
    write_sound(folder_);
    p.plant(folder_);
    const support::run_result json =
        report_test::run_report({"check", "-O", "json"}, folder_.path());
    const nlohmann::json found = report_test::parse_json(json.output);
    ASSERT_TRUE(found.is_array());
    // Must hold before the loop, which uses the same index in both lists.
    ASSERT_EQ(found.size(), p.findings.size()) << json.output;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const nlohmann::json& f = found[i];
        // Three members are file, problem and remedy; a field added to the output would have to be
        // added here.
        EXPECT_EQ(f.size(), 3U);
        EXPECT_EQ(f.at("file").get<std::string>() + ": " + f.at("problem").get<std::string>(),
                  p.findings[i].line);
        EXPECT_EQ(f.at("remedy").get<std::string>(), p.findings[i].remedy);
    }
    // The output format has no influence on the exit status.
    EXPECT_TRUE(json.status.exited_with(p.findings.empty() ? 0 : 1));

    const auto rows = report_test::csv_rows(
        report_test::run_report({"check", "-O", "csv"}, folder_.path()).output);
    // One row more than there are findings, for the header, so finding i is in row i + 1 below.
    ASSERT_EQ(rows.size(), p.findings.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "problem", "remedy"}));
    for (std::size_t i = 0; i < p.findings.size(); ++i) {
        // The cells are reached by index without a bounds check, so a short row has to stop the
        // test here.
        ASSERT_EQ(rows[i + 1].size(), 3U);
        EXPECT_EQ(rows[i + 1][0] + ": " + rows[i + 1][1], p.findings[i].line);
        EXPECT_EQ(rows[i + 1][2], p.findings[i].remedy);
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, Check, ::testing::ValuesIn(planted_problems),
                         support::named_by_what{});

// The command between the first two backquotes of a remedy.
std::string quoted_command(const std::string& remedy) {
    // Without any backquote start is npos and start + 1 wraps round to 0; the second search then
    // finds nothing either, and the test below returns an empty string. With a single backquote
    // only end is npos. For "run `rm x`; then" the result is "rm x".
    const std::size_t start = remedy.find('`');
    const std::size_t end = remedy.find('`', start + 1);
    if (start == std::string::npos || end == std::string::npos) return "";
    return remedy.substr(start + 1, end - start - 1);
}

// Takes the command out of the remedy and runs it, so the advice is tested by its effect and not
// by its wording. The mended mode is the planted one with just the read and write bits kept: 06775
// & 0666 is 0664, and 0711 & 0666 is 0600.
TEST(ProgramBits, TheMendClearsThemAndKeepsTheReadAndWriteBits) {
    const struct {
        const char* file;
        mode_t planted;
        mode_t mended;
    } cases[] = {
        {"bill1.txt", 06775, 0664}, {"cus.txt", 07777, 0666}, {"cust.txt", 04600, 0600},
        {"bi.txt", 0711, 0600},     {"cus.txt", 01444, 0444},
    };
    for (const auto& c : cases) {
        // std::to_string writes the mode in decimal, so a failure for 06775 shows 3581.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.planted));
        support::scratch_folder folder("report-check");
        write_sound(folder);
        // Set by chmod after the file exists, because the umask has no say in chmod, as it has
        // when a file is created.
        ASSERT_EQ(::chmod(folder.file(c.file).c_str(), c.planted), 0);
        const nlohmann::json found = report_test::parse_json(
            report_test::run_report({"check", "-O", "json"}, folder.path()).output);
        // Exactly one finding: the other files must stay sound, and found[0] below needs an
        // element to exist.
        ASSERT_EQ(found.size(), 1U) << found.dump();
        const std::string mend = quoted_command(found[0].at("remedy").get<std::string>());
        // Run through a shell, as an operator would paste it, and from the register's folder,
        // because the command names the files relative to it.
        const support::run_result ran =
            support::run({.argv = {"/bin/sh", "-c", mend}, .folder = folder.path()}, "");
        ASSERT_TRUE(ran.clean_exit()) << mend << ": " << ran.errors;
        struct stat st {};
        ASSERT_EQ(::stat(folder.file(c.file).c_str(), &st), 0);
        // The mask 07777 drops the file type from st_mode and keeps the set-user-ID, set-group-ID
        // and sticky bits with the permissions, so one of those left behind would show.
        EXPECT_EQ(st.st_mode & 07777, c.mended);
    }
}

// Runs the check from the parent folder with -C reg. The findings and the commands in them have to
// carry the prefix reg/, or a command pasted in the folder where the check was started would miss
// the files.
TEST(CheckInAnotherFolder, NamesTheFilesWithTheFolder) {
    support::scratch_folder folder("report-check");
    const std::string reg = folder.make_folder("reg");
    support::scratch_folder unused("report-other");
    write_sound(folder);
    for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) {
        // write_sound fills the scratch folder itself, so the files are moved into the subfolder
        // afterwards. A rename keeps each file's content and mode.
        ASSERT_EQ(::rename(folder.file(name).c_str(), (reg + "/" + name).c_str()), 0);
    }
    // Three problems in one register: an empty counter, a second hard link to cust.txt from
    // outside reg, and a leftover temp.txt.
    ASSERT_EQ(::truncate((reg + "/bi.txt").c_str(), 0), 0);
    ASSERT_EQ(::link((reg + "/cust.txt").c_str(), folder.file("copy").c_str()), 0);
    folder.write("reg/temp.txt", "");
    const support::run_result r = report_test::run_report({"-C", "reg", "check"}, folder.path());
    // The findings come out as cust.txt, bi.txt, temp.txt, not in the order they were planted. The
    // counter holds nothing usable, so the proposed 4 comes from the highest number in bill1.txt.
    EXPECT_EQ(
        r.output,
        "reg/cust.txt: has 2 names (hard links): an append reaches the other names too, but "
        "a deletion or a new number gives this name a new file and leaves them behind; give "
        "it a file of its own: `flock reg sh -c 'cp -p reg/cust.txt reg/cust.txt.own && mv "
        "reg/cust.txt.own reg/cust.txt'`\n"
        "reg/bi.txt: is damaged: it holds \"\", not a number as the program reads it; the "
        "program goes by the highest number in reg/bill1.txt; set it to at least 4: `flock "
        "reg sh -c 'echo 4 > reg/bi.txt'`; numbers of deleted bills above 4 may have been "
        "issued, so take the last backup's counter instead when it is higher\n"
        "reg/temp.txt: is left over from a change of bill1.txt that did not finish; remove it "
        "while no change runs: `flock reg sh -c 'rm reg/temp.txt'`; it holds nothing "
        "bill1.txt lacks\n");
    EXPECT_TRUE(r.status.exited_with(1));
}

// A folder whose name a shell would take apart is quoted in the commands.
TEST(CheckInAnotherFolder, QuotesTheFolderInTheCommandsItGives) {
    // The folder is named "my reg": unquoted, a shell would split it into two arguments.
    support::scratch_folder folder("report-check");
    folder.make_folder("my reg");
    write_sound(folder);
    for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) {
        ASSERT_EQ(
            ::rename(folder.file(name).c_str(), folder.file(std::string("my reg/") + name).c_str()),
            0);
    }
    // A hard link and a changed name bring out two kinds of command, one for tessarin-edit and one
    // for a nested shell.
    ASSERT_EQ(::link(folder.file("my reg/bi.txt").c_str(), folder.file("copy").c_str()), 0);
    // b[1] is the second record, which the finding calls bill 2, record 2. The file is written
    // anew in place, so the other files keep what was moved there.
    folder.write("my reg/bill1.txt",
                 report_test::bills_file(bills_with([](auto& b) { b[1].name = "B"; })));
    const support::run_result r = report_test::run_report({"-C", "my reg", "check"}, folder.path());
    // The script for sh -c stands in single quotes itself, so a quoted path cannot simply be put
    // inside it. The path is handed over as an argument and used as "$1"; the word sh before it
    // fills $0. In the edit command there is no inner shell, and quoting the folder and the name
    // is enough.
    EXPECT_EQ(r.output,
              "my reg/bill1.txt: bill 2 (record 2) carries another name than customer 2; give its "
              "bills the customer's name: `tessarin-edit -C 'my reg' rename 2 'Bo Smith'`\n"
              "my reg/bi.txt: has 2 names (hard links): an append reaches the other names too, "
              "but a deletion or a new number gives this name a new file and leaves them behind; "
              "give it a file of its own: `flock 'my reg' sh -c 'cp -p \"$1\" \"$1\".own && mv "
              "\"$1\".own \"$1\"' sh 'my reg/bi.txt'`\n");
    EXPECT_TRUE(r.status.exited_with(1));
}

// Many blocks of each file: a repeat between the first and the last bill, a
// customer out of order in the middle, a bill unlike its customer near the
// end.
TEST(LargeRegister, FindsProblemsAcrossTheStretchesOfItsFiles) {
    // The planted records lie far apart, so a check that compared records only within one stretch
    // of a file would miss the repeat of bill 1 in record 600000.
    support::scratch_folder folder("report-check");
    constexpr std::int32_t n = 600000;
    std::string customers;
    std::string bills;
    // Records have a fixed size, 28 bytes for a customer and 36 for a bill, which makes about 16.8
    // MB and 21.6 MB here. Reserving saves copying the strings while they grow.
    customers.reserve(static_cast<std::size_t>(n) * 28);
    bills.reserve(static_cast<std::size_t>(n) * 36);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t number =
            i == n / 2 ? n / 2 - 1 : i;  // the middle one repeats the one before
        const std::string name = "customer " + std::to_string(number);
        customers += report_test::customer_record(number, name, 2.5f);
        // The last bill takes number 1 again. It is then lower than the one before it, yet no
        // finding is expected for that: bill numbers may cross, customer numbers must rise.
        const std::int32_t bill_number = i == n ? 1 : i;
        // Customer 300000 does not exist, because record 300000 carries 299999. Bill 300000 is
        // therefore made out to customer 299999 under that customer's name; otherwise it would add
        // a finding of its own. Bill 599993 has the right customer and just the name is wrong.
        bills += report_test::bill_record(
            bill_number, i == n / 2 ? i - 1 : i,
            i == n - 7 ? "someone else" : "customer " + std::to_string(i == n / 2 ? i - 1 : i),
            2.5f, 100);
    }
    folder.write("cust.txt", customers);
    folder.write("bill1.txt", bills);
    // The counters equal the highest numbers in use, so they add no findings. For bills that is n
    // - 1, since the last record repeats number 1 in place of n.
    folder.write("cus.txt", std::to_string(n));
    folder.write("bi.txt", std::to_string(n - 1));
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    const std::string middle = std::to_string(n / 2 - 1);
    const std::string other = std::to_string(n - 7);
    // Within a file the findings on single records come first and the repeated numbers after them.
    // The repeat in the middle of cust.txt gives two findings, one for the order and one for the
    // number being on two records.
    EXPECT_EQ(
        r.output,
        txt_lines({{"cust.txt: record " + std::to_string(n / 2) + " carries customer number " +
                        middle + ", not above the " + middle + " before it",
                    not_rising},
                   {"cust.txt: customer number " + middle + " is on 2 records",
                    "the menu finds only the first of them; " + by_hand},
                   {"bill1.txt: bill " + other + " (record " + other +
                        ") carries another name than customer " + other,
                    "give its bills the customer's name: `tessarin-edit rename " + other +
                        " 'customer " + other + "'`"},
                   {"bill1.txt: bill number 1 is on 2 records",
                    "the display shows only the first of them, and a deletion removes them "
                    "all; " +
                        by_hand}}));
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
}

// A register of n customers and one bill for each, numbered as number(i)
// says for the customer of record i, the names following the numbers.
void write_register(const support::scratch_folder& folder, std::int32_t n,
                    const std::function<std::int32_t(std::int32_t)>& number) {
    std::string customers;
    std::string bills;
    std::int32_t highest = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t c = number(i);
        // The last record need not carry the highest number: when the last two customers are
        // swapped, record 29999 has 30000 and record 30000 has 29999. A counter taken from the
        // last record would be too low and bring a finding of its own.
        highest = std::max(highest, c);
        customers += report_test::customer_record(c, "customer " + std::to_string(c), 2.5f);
        bills += report_test::bill_record(i, c, "customer " + std::to_string(c), 2.5f, 1);
    }
    folder.write("cust.txt", customers);
    folder.write("bill1.txt", bills);
    folder.write("cus.txt", std::to_string(highest));
    // Bills are numbered by their record, whatever number(i) gives for the customers, so n is the
    // highest.
    folder.write("bi.txt", std::to_string(n));
}

// Records in several blocks of the record reader, the place at record 9363
// cut by the first block's end.
constexpr std::int32_t records_in_blocks = 30000;

// Numbers missing from the file are normal, so none of these may bring a finding. The numberings
// put the gap in different places: i + i / 1000 gives 999 for record 999 and 1001 for record 1000,
// and the last one goes from 9362 straight to 9365. A lookup that took the number for the record's
// position would fail to find a bill's customer or find the wrong one.
TEST(LargeRegister, WithGapsInItsCustomerNumbersIsSound) {
    const std::vector<std::function<std::int32_t(std::int32_t)>> numberings = {
        [](std::int32_t i) { return i + 10; },                             // from above 1
        [](std::int32_t i) { return i + i / 1000; },                       // a gap each 1000
        [](std::int32_t i) { return i == 1 ? 1 : i + 5; },                 // after the first
        [](std::int32_t i) { return i < records_in_blocks ? i : i + 1; },  // before the last
        [](std::int32_t i) { return i < 9363 ? i : i + 2; },               // where a block ends
    };
    // The functions have no printable form, so a failure names its numbering by the index, counted
    // from 0.
    for (std::size_t k = 0; k < numberings.size(); ++k) {
        SCOPED_TRACE("numbering " + std::to_string(k));
        support::scratch_folder folder("report-check");
        write_register(folder, records_in_blocks, numberings[k]);
        const support::run_result r = report_test::run_report({"check"}, folder.path());
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    }
}

// Two neighbours swapped at each place: found there, and every bill still
// finds its customer.
TEST(LargeRegister, FindsCustomersThatDoNotRiseAnywhereInTheFile) {
    // Starts at 2 because the first record has none before it to compare with. At 28 bytes each,
    // record 9363 covers bytes 262136 to 262163, and 9364 is the first to begin after it, so the
    // comparison is tried on both sides of a block's end.
    for (const std::int32_t place : {2, 9363, 9364, records_in_blocks / 2, records_in_blocks}) {
        SCOPED_TRACE("record " + std::to_string(place));
        support::scratch_folder folder("report-check");
        // For place 2 the customers are numbered 2, 1, 3, 4 and so on. Only record 2 fails to
        // rise, since 3 is above both numbers before it, so one finding is expected for each swap.
        write_register(folder, records_in_blocks, [&](std::int32_t i) {
            return i == place ? place - 1 : i == place - 1 ? place : i;
        });
        // A bill for customer 0, whom no record holds, must be reported. It shows that the search
        // for customers does run on a file out of order, while the silence about the other 30000
        // bills shows that it finds the swapped ones.
        folder.append("bill1.txt",
                      report_test::bill_record(records_in_blocks + 1, 0, "nobody", 2.5f, 1));
        // write_register left 30000 here; the bill just added has number 30001, and a lower
        // counter would be a further finding.
        folder.write("bi.txt", std::to_string(records_in_blocks + 1));
        const support::run_result r = report_test::run_report({"check"}, folder.path());
        const std::string last = std::to_string(records_in_blocks + 1);
        EXPECT_EQ(r.output,
                  txt_lines({{"cust.txt: record " + std::to_string(place) +
                                  " carries customer number " + std::to_string(place - 1) +
                                  ", not above the " + std::to_string(place) + " before it",
                              not_rising},
                             {"bill1.txt: bill " + last + " (record " + last +
                                  ") is for customer 0, who is in no customer record",
                              nobodys_bill}}));
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
    }
}

// One file that cannot be read must not keep the check from looking at the others.
TEST(UnreadableFile, IsSaidOnStandardErrorAndTheCheckGoesOn) {
    // Changing to another user takes root, and root itself would read bill1.txt whatever its mode.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    support::scratch_folder folder("report-check");
    write_sound(folder);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.file("bill1.txt").c_str(), 0600);
    // Gives the check something to find besides the file it cannot open. The single byte is less
    // than one 36-byte bill record.
    folder.write("temp.txt", "x");
    const support::run_result r =
        report_test::run_report_as(report_test::nobody_uid(), {"check"}, folder.path());
    // What could not be read goes to standard error and what was found goes to standard output, so
    // a list of findings is not mixed with failures of the check itself.
    EXPECT_EQ(r.errors,
              "tessarin-report: bill1.txt: cannot open: Permission denied; the check is "
              "incomplete\n");
    EXPECT_EQ(r.output,
              txt_lines({{"temp.txt: is left over from a change of bill1.txt that did not finish",
                          removable("temp.txt", "it holds nothing bill1.txt lacks")}}));
    EXPECT_TRUE(r.status.exited_with(1));
}

}  // namespace

// A counter as the program reads it: its number, and nothing after it but
// blanks and line ends.
struct counter_case {
    // One content for bi.txt. When sound is true no finding is expected, and shown is not used.
    const char* what;
    std::string content;
    bool sound;
    const char* shown;  // as the finding quotes it
};

void PrintTo(const counter_case& c, std::ostream* os) {
    *os << c.what;
}

// The sound contents all read as 4, the highest bill number in the sound register, so the value
// brings no finding either. A form feed is refused after the number although CR and LF are taken.
// In the quoted form a backslash and a quote get a backslash before them. Bytes that are no valid
// UTF-8 are written as \x and two digits: \xe9 alone is escaped, \xc3\xa9 is a letter and stays.
// The C1 control \xc2\x9b is valid UTF-8 but is escaped all the same.
const std::vector<counter_case> counter_cases = {
    {"digits", "4", true, ""},
    {"a blank before", " 4", true, ""},
    {"a plus sign", "+4", true, ""},
    {"a line end", "4\n", true, ""},
    {"a CR LF line end", "4\r\n", true, ""},
    {"a tab before and a line end", "\t4\n", true, ""},
    {"an exponent", "1e3", false, "\"1e3\""},
    {"a letter after", "4x", false, "\"4x\""},
    {"two numbers", "4 8", false, "\"4 8\""},
    {"a negative number", "-3", false, "\"-3\""},
    {"nothing", "", false, "\"\""},
    {"letters", "abc", false, "\"abc\""},
    {"a number out of range", "2147483648", false, "\"2147483648\""},
    {"a plus and a minus", "+-4", false, "\"+-4\""},
    {"a form feed after", "4\f", false, "\"4\\x0c\""},
    {"a backslash and quotes", "4\\\"", false, "\"4\\\\\\\"\""},
    {"Latin-1 and UTF-8 letters", "4\xe9\xc3\xa9", false, "\"4\\xe9\xc3\xa9\""},
    {"a C1 control and DEL", "4\xc2\x9b\x7f", false, "\"4\\xc2\\x9b\\x7f\""},
};

// A fixture with its own folder for each content, so no counter is left over from the case before.
class Counter : public ::testing::TestWithParam<counter_case> {
  protected:
    support::scratch_folder folder_{"report-check"};
};

TEST_P(Counter, IsSoundOnlyAsTheProgramReadsIt) {
    const counter_case& c = GetParam();
    write_sound(folder_);
    // Replaces just the bill counter; the other files stay sound, so the whole output can be
    // compared with one finding or with nothing.
    folder_.write("bi.txt", c.content);
    const support::run_result r = report_test::run_report({"check"}, folder_.path());
    EXPECT_EQ(r.output, c.sound
                            ? ""
                            : txt_lines({{"bi.txt: is damaged: it holds " + std::string(c.shown) +
                                              ", not a number as the program reads it",
                                          damaged_bills}}));
    EXPECT_TRUE(r.status.exited_with(c.sound ? 0 : 1)) << r.describe_end() << r.errors;
}

INSTANTIATE_TEST_SUITE_P(Contents, Counter, ::testing::ValuesIn(counter_cases),
                         support::named_by_what{});

// Each command in a folder with none of the data files says so, status 1,
// and writes no report; the help and the version answer as anywhere.
TEST(NoRegister, IsSaidByEveryCommandWithStatusOne) {
    support::scratch_folder folder("report-check");
    // This folder is not empty: temp.txt belongs to a change of bill1.txt but does not make a
    // register, and a file that merely mentions cust.txt does not count either.
    folder.make_folder("elsewhere");
    folder.write("elsewhere/temp.txt", "");
    folder.write("elsewhere/notes.txt", "cust.txt is in the office");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"check"},
                                               {"check", "-O", "json"},
                                               {"customers"},
                                               {"customers", "-O", "csv"},
                                               {"bills", "--customer", "1"},
                                               {"summary", "-O", "json"},
                                               {"check", "-o", "report.txt"}}) {
        for (const bool other_folder : {false, true}) {
            std::vector<std::string> args = command;
            // -C and its folder go in front of the command word, so they are inserted at the
            // beginning of the arguments.
            if (other_folder) args.insert(args.begin(), {"-C", "elsewhere"});
            SCOPED_TRACE(::testing::PrintToString(args));
            const support::run_result r = report_test::run_report(args, folder.path());
            EXPECT_EQ(r.errors, std::string("tessarin-report: ") +
                                    (other_folder ? "elsewhere" : ".") +
                                    ": no register here (no cust.txt, bill1.txt, cus.txt or "
                                    "bi.txt)\n");
            EXPECT_EQ(r.output, "");
            EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
            // The case with -o must fail before it creates its output file, or an empty report
            // would be left behind.
            EXPECT_FALSE(folder.exists("report.txt"));
        }
    }
    // These two need no data, so they have to be answered before the folder is looked at; here
    // they follow a command that would fail in it.
    for (const char* answer : {"--help", "--version"}) {
        const support::run_result r = report_test::run_report({"check", answer}, folder.path());
        EXPECT_TRUE(r.clean_exit()) << answer << ": " << r.describe_end();
        EXPECT_NE(r.output, "");
        EXPECT_EQ(r.errors, "");
    }
}

// Any one of the four files makes a register, even one that is not sound.
TEST(NoRegister, OneDataFileOfAnyKindMakesARegister) {
    for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) {
        SCOPED_TRACE(name);
        support::scratch_folder folder("report-check");
        ASSERT_EQ(::symlink("nowhere", folder.file(name).c_str()), 0);
        const support::run_result r = report_test::run_report({"check"}, folder.path());
        EXPECT_EQ(r.output, std::string(name) + ": is not a plain file; " + not_plain + "\n");
        EXPECT_TRUE(r.status.exited_with(1));
    }
}

// A zero-filled register: every bill of number 0 for customer 0, every
// customer number 0. A txt report shows 20 of a kind and how many more
// there are; CSV lists them all.
TEST(ZeroFilledRegister, ShowsTwentyOfAKindAndCountsTheRest) {
    // The expected findings are put together in the order the check prints them, with up to 20 of
    // each kind followed by a count of the rest.
    support::scratch_folder folder("report-check");
    constexpr std::int64_t customers = 3000;
    constexpr std::int64_t bills = 5000;
    for (const auto& [name, size] :
         {std::pair{"cust.txt", customers * 28}, std::pair{"bill1.txt", bills * 36},
          std::pair{"bi.txt", 100L}}) {
        // The file is created empty and then lengthened: truncate fills the new bytes with zeros,
        // so every record reads as number 0 with an empty name. cus.txt is left out on purpose,
        // for the finding that it is missing.
        folder.write(name, "");
        ASSERT_EQ(::truncate(folder.file(name).c_str(), size), 0);
    }
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
    std::vector<finding> expected;
    // Record 1 has none before it, so the first 20 findings are for records 2 to 21. Of the 2999
    // records that do not rise, 2979 are left for the count.
    for (int record = 2; record <= 21; ++record) {
        expected.push_back({"cust.txt: record " + std::to_string(record) +
                                " carries customer number 0, not above the 0 before it",
                            not_rising});
    }
    // A repeated number is one finding however many records carry it, so it takes no part in the
    // cap.
    expected.push_back({"cust.txt: customer number 0 is on 3000 records",
                        "the menu finds only the first of them; " + by_hand});
    expected.push_back({"cust.txt: 2979 more records whose number does not rise",
                        "`tessarin-report check -O csv` lists them all"});
    const std::string never_issued = "number the program never issues";
    // Every bill counts here, the first one too: 5000 - 20 leaves 4980.
    for (int record = 1; record <= 20; ++record) {
        expected.push_back({"bill1.txt: bill 0 (record " + std::to_string(record) +
                                ") carries a bill " + never_issued,
                            "the display and a deletion still find it by that number; " + by_hand});
    }
    expected.push_back(
        {"bill1.txt: bill number 0 is on 5000 records",
         "the display shows only the first of them, and a deletion removes them all; " + by_hand});
    expected.push_back({"bill1.txt: 4980 more numbers the program never issues",
                        "`tessarin-report check -O csv` lists them all"});
    // Customers numbered 0 are reported after the findings on bill1.txt, apart from the earlier
    // findings on cust.txt. All 3000 count this time, which leaves 2980.
    for (int record = 1; record <= 20; ++record) {
        expected.push_back({"cust.txt: record " + std::to_string(record) +
                                " carries customer number 0, a " + never_issued,
                            report_test::on_several});
    }
    expected.push_back({"cust.txt: 2980 more numbers the program never issues",
                        "`tessarin-report check -O csv` lists them all"});
    expected.push_back({"cus.txt: is missing, while cust.txt has records",
                        "the next number follows the highest in cust.txt; " +
                            report_test::at_least("cus.txt", "removed customers", 0)});
    // The counter holds 100 zero bytes, but the quotation stops after 20 of them and the dots
    // stand for the rest. The highest bill number is 0, so that is the least value the remedy can
    // give.
    expected.push_back(
        {"bi.txt: is damaged: it holds "
         "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\"
         "x00\\x00\\x00\"..., not a number as the program reads it",
         "the program goes by the highest number in bill1.txt; " +
             report_test::at_least("bi.txt", "deleted bills", 0)});
    EXPECT_EQ(r.output, txt_lines(expected));

    const auto rows = report_test::csv_rows(
        report_test::run_report({"check", "-O", "csv"}, folder.path()).output);
    // In order: the header, 2999 records that do not rise, the repeated customer number, 5000 bill
    // numbers, the repeated bill number, 3000 customer numbers, and one row for each counter,
    // 11004 rows together. CSV has no rows that count a remainder.
    ASSERT_EQ(rows.size(), 1U + (customers - 1) + 1 + bills + 1 + customers + 1 + 1);
    // Row 1 is about record 2, so row 2999 is about record 3000, the last one. It is far past the
    // 20 that the text form shows.
    EXPECT_EQ(rows[customers - 1][1],
              "record 3000 carries customer number 0, not above the 0 before it");
}

// Bills of no customer are capped alike, apart from the repeats of their
// numbers, and in the order found.
TEST(ZeroFilledRegister, CountsTheRestOfEachKindApart) {
    // Each bill has two problems, a customer who does not exist and an escape character in the
    // name. Both kinds reach their cap at bill 20, so a counter shared between them would stop
    // after bill 10.
    support::scratch_folder folder("report-check");
    std::string bills;
    for (std::int32_t i = 1; i <= 30; ++i)
        bills += report_test::bill_record(i, 7, "Eve\x1b", 1.0f, 1);
    folder.write("bill1.txt", bills);
    // Customer 1 has no bill and customer 7 no record. The counters written next match the highest
    // numbers, 30 and 1, so they stay out of the findings.
    folder.write("cust.txt", report_test::customers_file({{1, "Ann Lee", 5.5f}}));
    folder.write("bi.txt", "30");
    folder.write("cus.txt", "1");
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    std::vector<finding> expected;
    // The two findings on a bill follow each other before the next bill comes: the output goes by
    // record and is not grouped by kind.
    for (int i = 1; i <= 20; ++i) {
        const std::string bill =
            "bill " + std::to_string(i) + " (record " + std::to_string(i) + ")";
        expected.push_back(
            {"bill1.txt: " + bill + " is for customer 7, who is in no customer record",
             nobodys_bill});
        expected.push_back({"bill1.txt: the name on " + bill + " has control characters",
                            "the screen shows each as ?; ask who changed cust.txt or this file by "
                            "hand, or restore them from a backup"});
    }
    // 30 bills less the 20 shown leave 10 of each kind, told in two lines after the last record.
    expected.push_back({"bill1.txt: 10 more bills for a customer in no record",
                        "`tessarin-report check -O csv` lists them all"});
    expected.push_back({"bill1.txt: 10 more names with control characters",
                        "`tessarin-report check -O csv` lists them all"});
    EXPECT_EQ(r.output, txt_lines(expected));
    EXPECT_TRUE(r.status.exited_with(1));
}

// One finding past those shown is counted as one.
TEST(ZeroFilledRegister, CountsOneMoreOfAKindAsOne) {
    // 21 bills are one past the cap, the smallest number that brings a remainder line, and the
    // wording must then be "1 more bill" and not "bills".
    support::scratch_folder folder("report-check");
    std::string bills;
    for (std::int32_t i = 1; i <= 21; ++i) bills += report_test::bill_record(i, 7, "Eve", 1.0f, 1);
    folder.write("bill1.txt", bills);
    folder.write("cust.txt", report_test::customers_file({{1, "Ann Lee", 5.5f}}));
    folder.write("bi.txt", "21");
    folder.write("cus.txt", "1");
    const support::run_result r = report_test::run_report({"check"}, folder.path());
    // The remainder is the last line of the output. The line end at the start of the expected text
    // makes sure that the line begins with the file's name and that nothing stands before it.
    EXPECT_TRUE(
        r.output.ends_with("\nbill1.txt: 1 more bill for a customer in no record; "
                           "`tessarin-report check -O csv` lists them all\n"))
        << r.output;
    EXPECT_TRUE(r.status.exited_with(1));
}
