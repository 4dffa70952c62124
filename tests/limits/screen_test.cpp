// The screen: a standard input or output that another program left
// non-blocking is waited for by every program, never taken as the end of
// input or a screen that is gone; a screen that cannot be written ends the program with
// status 1 once the change under way is complete, and no further answer is
// taken. A closed standard descriptor is no number for a data file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::customer_rec;

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

support::launch_options tessarin_in(const support::scratch_folder& folder) {
    return {.argv = {TESSARIN_PROGRAM},
            .folder = folder.path(),
            .env = {{"TESSARIN_CONFIG", login().path()}}};
}

std::string registration(int i) {
    return "1\nName " + std::to_string(i) + "\n1.5\n";
}

std::vector<std::int64_t> numbers_from_one_to(int n) {
    std::vector<std::int64_t> all;
    for (int i = 1; i <= n; ++i) all.push_back(i);
    return all;
}

// What /proc says the process is doing: 'Z' once it has ended, and whether
// it waits in poll(2).
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

bool waits_in_poll(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == 7 || number == 271;  // poll, ppoll
}

TEST(NonBlockingOutput, AReaderThatIsSlowMissesNoConfirmation) {
    constexpr int count = 200;
    support::scratch_folder folder("screen");
    std::string keys = login().keys();
    for (int i = 1; i <= count; ++i) keys += registration(i);
    keys += "5\n";
    support::launch_options options = tessarin_in(folder);
    options.whole_input = keys;
    options.nonblocking_output = true;
    options.output_pipe_size = 4096;
    support::child_process program(options);
    // Nothing is read until the program has filled the pipe and waits for
    // room, or has ended.
    const auto deadline = support::deadline_after(support::hang_limit);
    while (!waits_in_poll(program.pid()) && process_state(program.pid()) != 'Z' &&
           support::clock::now() < deadline) {
        ::usleep(1000);
    }
    const support::exit_status status = program.finish(deadline);
    EXPECT_TRUE(status.exited_with(0)) << status.describe() << program.errors();
    EXPECT_EQ(support::numbers_after(program.output(), texts::added), numbers_from_one_to(count));
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")).size(),
              static_cast<std::size_t>(count));
}

// An export far larger than a pipe, into one that another program left
// non-blocking and that is full when the report starts: its first write
// finds no room, and every byte still arrives, in order.
TEST(NonBlockingOutput, AFullPipeGetsEveryByteOfAnExport) {
    constexpr int bills = 200000;
    support::scratch_folder folder("screen");
    std::vector<support::bill_rec> records;
    records.reserve(bills);
    for (int b = 1; b <= bills; ++b) records.push_back({b, 1 + b % 3, "Ann Lee", 5.5f, b % 500});
    folder.write("cust.txt", support::encode_all(std::vector<customer_rec>{
                                 {"Ann Lee", 1, 5.5f}, {"Bo Smith", 2, 0.25f}, {"Cy Dee", 3, 7}}));
    folder.write("bill1.txt", support::encode_all(records));
    const std::vector<std::string> export_bills = {TESSARIN_REPORT, "bills", "-O", "csv"};
    // The same export into a plain file: what the pipe must get.
    std::vector<std::string> to_file = export_bills;
    to_file.insert(to_file.end(), {"-o", "all.csv"});
    const support::run_result plain = support::run({.argv = to_file, .folder = folder.path()}, "");
    ASSERT_TRUE(plain.clean_exit()) << plain.describe_end() << plain.errors;
    const std::string expected = folder.contents("all.csv");
    ASSERT_GT(expected.size(), 1000000U);

    support::child_process report({.argv = export_bills,
                                   .folder = folder.path(),
                                   .whole_input = "",
                                   .nonblocking_output = true,
                                   .full_output_pipe = true});
    const auto deadline = support::deadline_after(support::hang_limit);
    // Nothing is read until the report waits for room, or has ended.
    while (!waits_in_poll(report.pid()) && process_state(report.pid()) != 'Z' &&
           support::clock::now() < deadline) {
        ::usleep(1000);
    }
    const support::exit_status status = report.finish(deadline);
    EXPECT_TRUE(status.exited_with(0)) << status.describe() << report.errors();
    EXPECT_EQ(report.errors(), "");
    ASSERT_GE(report.output().size(), report.prefilled());
    const std::string got = report.output().substr(report.prefilled());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the export differs from the one written to a file";
}

// A password that comes a second after tessarin-passwd has found its
// non-blocking standard input empty is waited for, not taken as none.
TEST(NonBlockingInput, APasswordThatComesLateIsRead) {
    support::scratch_folder folder("screen");
    const auto started = support::clock::now();
    support::child_process passwd(
        {.argv = {TESSARIN_PASSWD, "clerk"}, .folder = folder.path(), .nonblocking_input = true});
    const auto deadline = support::deadline_after(support::hang_limit);
    while (!waits_in_poll(passwd.pid()) && process_state(passwd.pid()) != 'Z' &&
           support::clock::now() < deadline) {
        ::usleep(1000);
    }
    std::this_thread::sleep_until(started + std::chrono::seconds(1));
    passwd.send("s3cret\n");
    passwd.close_input();
    const support::exit_status status = passwd.finish(deadline);
    EXPECT_TRUE(status.exited_with(0)) << status.describe() << passwd.errors();
    EXPECT_EQ(passwd.errors(), "");
    EXPECT_TRUE(
        passwd.output().starts_with("# Tessarin login settings, made by tessarin-passwd.\n"
                                    "user = clerk\npassword_hash = $"))
        << passwd.output();
}

TEST(NonBlockingInput, FedSlowlyTakesEveryAnswer) {
    constexpr int count = 5;
    support::scratch_folder folder("screen");
    support::launch_options options = tessarin_in(folder);
    options.nonblocking_input = true;
    support::child_process program(options);
    const auto deadline = support::deadline_after(support::hang_limit);
    // Each answer is sent only once its question shows: the program finds
    // the input empty at every read.
    std::size_t at = program.read_until("please enter the username:", 0, deadline);
    program.send(login().who().user + "\n");
    at = program.read_until("please enter the password: ", at, deadline);
    program.send(login().who().password + "\n");
    for (int i = 1; i <= count; ++i) {
        at = program.read_until(texts::menu, at, deadline);
        program.send("1\n");
        at = program.read_until(texts::name_prompt, at, deadline);
        program.send("Name " + std::to_string(i) + "\n");
        at = program.read_until(texts::price_prompt, at, deadline);
        program.send("1.5\n");
        at = program.read_until(std::string(texts::added) + std::to_string(i), at, deadline);
    }
    program.send("5\n");
    const support::exit_status status = program.finish(deadline);
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")).size(),
              static_cast<std::size_t>(count));
}

// A screen that cannot be written from the first prompt on: no answer is
// taken, nothing is stored, and standard error says why.
struct lost_screen {
    std::string name;
    std::optional<std::string> output_file;
    std::vector<int> closed;
    std::string message;
};

const lost_screen lost_screens[] = {
    {"DevFull", "/dev/full", {}, "tessarin: standard output: No space left on device\n"},
    {"Closed", std::nullopt, {1}, "tessarin: standard output: Bad file descriptor\n"},
};

class LostScreen : public ::testing::TestWithParam<lost_screen> {};

TEST_P(LostScreen, TakesNoAnswerAndEndsWithStatusOne) {
    const lost_screen& c = GetParam();
    support::scratch_folder folder("screen");
    support::launch_options options = tessarin_in(folder);
    options.output_file = c.output_file;
    options.closed = c.closed;
    options.whole_input = login().keys() + registration(1) + registration(2) + "5\n";
    const support::run_result r = support::run(options, "");
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, c.message);
    EXPECT_EQ(folder.snapshot(), support::folder_snapshot{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, LostScreen, ::testing::ValuesIn(lost_screens),
                         [](const auto& test) { return test.param.name; });

TEST(ReaderGone, TheChangeUnderWayCompletesAndNoFurtherAnswerIsTaken) {
    support::scratch_folder folder("screen");
    support::child_process program(tessarin_in(folder));
    const auto deadline = support::deadline_after(support::hang_limit);
    program.send(login().keys() + "1\nDee Fox\n");
    program.read_until(texts::price_prompt, 0, deadline);
    program.close_output();
    // The price completes the registration; the second one is never taken.
    program.send("4.5\n" + registration(2) + "5\n");
    program.close_input();
    const support::exit_status status = program.finish(deadline);
    EXPECT_TRUE(status.exited_with(1)) << status.describe();
    EXPECT_EQ(program.errors(), "") << "a reader that has gone is no error to tell";
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")),
              (std::vector<customer_rec>{{"Dee Fox", 1, 4.5f}}));
    EXPECT_EQ(folder.contents("cus.txt"), "1");
}

// The helper programs with their standard descriptors closed: no file they
// open takes one of those numbers, and a closed standard output is one that
// cannot be written.
struct closed_case {
    std::string name;
    std::vector<std::string> argv;
    std::vector<int> closed;
    std::string input;  // when standard input stays open
    int status;
    std::string made;  // the file it makes, if any
};

const closed_case closed_cases[] = {
    {"ReportToAFile", {TESSARIN_REPORT, "bills", "-o", "out.csv"}, {0, 1, 2}, "", 0, "out.csv"},
    {"ReportToStandardOutput", {TESSARIN_REPORT, "bills"}, {0, 1, 2}, "", 1, ""},
    {"PasswdToAFile",
     {TESSARIN_PASSWD, "-o", "new.conf", "clerk"},
     {1, 2},
     "s3cret\n",
     0,
     "new.conf"},
    {"PasswdWithoutInput", {TESSARIN_PASSWD, "-o", "new.conf", "clerk"}, {0, 1, 2}, "", 1, ""},
    {"PasswdToStandardOutput", {TESSARIN_PASSWD, "clerk"}, {1, 2}, "s3cret\n", 1, ""},
};

void PrintTo(const closed_case& c, std::ostream* os) {
    *os << c.name;
}

class ClosedDescriptors : public ::testing::TestWithParam<closed_case> {};

TEST_P(ClosedDescriptors, TakeNoFileOfTheProgram) {
    const closed_case& c = GetParam();
    support::scratch_folder folder("closed");
    const support::folder_snapshot register_files = {
        {"cust.txt", support::encode(customer_rec{"Ann Lee", 1, 5.5f})},
        {"cus.txt", "1"},
        {"bill1.txt", support::encode(support::bill_rec{1, 1, "Ann Lee", 5.5f, 10})},
        {"bi.txt", "1"}};
    folder.restore(register_files);
    // The same run with every descriptor open, for what it should make.
    const support::run_result open_run =
        support::run({.argv = c.argv, .folder = folder.path(), .whole_input = c.input}, "");
    if (!c.made.empty()) {
        ASSERT_TRUE(open_run.clean_exit()) << open_run.describe_end() << open_run.errors;
    }
    const support::folder_snapshot made_open = folder.snapshot();
    folder.restore(register_files);

    const support::run_result r = support::run(
        {.argv = c.argv, .folder = folder.path(), .whole_input = c.input, .closed = c.closed}, "");
    EXPECT_TRUE(r.status.exited_with(c.status)) << r.describe_end();
    support::folder_snapshot left = folder.snapshot();
    if (!c.made.empty()) {
        ASSERT_TRUE(left.contains(c.made)) << support::describe(left);
        // The settings' salt differs from run to run; their length does not.
        EXPECT_EQ(left[c.made].bytes.size(), made_open.at(c.made).bytes.size());
        if (c.made == "out.csv") {
            EXPECT_EQ(left[c.made], made_open.at(c.made));
        }
        left.erase(c.made);
    }
    EXPECT_EQ(left, register_files);
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedDescriptors, ::testing::ValuesIn(closed_cases),
                         [](const auto& test) { return test.param.name; });

}  // namespace
