// What every program's front shares: the command line read over a table of
// options, with each message its own; numbers from the command line; the
// one shape of a message about a file; the lines on standard error; and
// standard input and output left non-blocking by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "front/command_line.hpp"
#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "support/case_name.hpp"
#include "support/forked_body.hpp"
#include "support/unique_fd.hpp"

namespace {

namespace key {
// Checks the code behind a program's command line, messages and streams against exact texts and
// values. Most command line cases go through read(), which builds an argv and reads it over the
// options table, whose entries these keys identify for find() and has(). Messages are caught by
// standard_error_of(), which runs them in a forked child with standard error turned into a memory
// file, so the test's own standard error stays as it is. The stream tests use pipes, with a second
// thread at the other end where one side has to wait.
enum : int { folder, format, dry_run, name, customer, help };
}

// Much as a program's own table: letters alone, words alone, both; values,
// one that may be empty, and flags.
constexpr front::option_entry options[] = {
    {.key = key::folder, .letter = 'C', .takes_value = true},
    {.key = key::format, .letter = 'O', .word = "output-format", .takes_value = true},
    {.key = key::dry_run, .letter = 'n', .word = "dry-run"},
    {.key = key::name, .word = "name", .takes_value = true, .may_be_empty = true},
    {.key = key::customer, .word = "customer", .takes_value = true},
    {.key = key::help, .letter = 'h', .word = "help"},
};

// An empty complaint means the command line was taken; given is what the reader filled in.
struct read_outcome {
    std::optional<std::string> complaint;
    front::command_words given;
};

// Takes args by value, because it adds the program name and needs writable strings for the char*
// of argv. A null negative_number_goes means no hint about numbers below zero.
read_outcome read(std::vector<std::string> args, const char* negative_number_goes = nullptr) {
    // Must come before any pointer is taken: inserting at the front moves the strings, and
    // pointers from data() would no longer hold.
    args.insert(args.begin(), "program");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // A null ends argv as it does for main; the count passed on is args.size(), which leaves it
    // out.
    argv.push_back(nullptr);
    read_outcome r;
    r.complaint = front::read_command_line(static_cast<int>(args.size()), argv.data(), options,
                                           r.given, negative_number_goes);
    return r;
}

// The options as "typed=value" in the order given, for comparing.
std::vector<std::string> shown(const front::command_words& given) {
    std::vector<std::string> text;
    // A flag has an empty value and so shows as "-n=". A shortened long option shows in full:
    // --cust 7 becomes "--customer=7".
    for (const front::given_option& g : given.options) text.push_back(g.typed + "=" + g.value);
    return text;
}

// The text in what also serves as the name of the test, through support::named_by_what.
struct taken_case {
    std::string what;
    std::vector<std::string> args;
    std::vector<std::string> options;  // as shown()
    std::vector<std::string> words;
};

// Whether an option takes a value decides how the rest of a word is read. In -Cdir the C takes
// one, so "dir" is its value; in -nh the n is a flag, so h is read as the next option. A flag
// repeated in its other form adds nothing, and the form typed first stays.
const taken_case taken_cases[] = {
    {"words stay in their place among options",
     {"bills", "-n", "more"},
     {"-n="},
     {"bills", "more"}},
    {"a value after its letter", {"-Cdir", "x"}, {"-C=dir"}, {"x"}},
    {"a value as the next word", {"-C", "dir"}, {"-C=dir"}, {}},
    {"a long value after =", {"--output-format=csv"}, {"--output-format=csv"}, {}},
    {"a long value as the next word", {"--customer", "7"}, {"--customer=7"}, {}},
    {"a long option shortened", {"--cust", "7"}, {"--customer=7"}, {}},
    {"the letter and the word are one option", {"-O", "csv"}, {"-O=csv"}, {}},
    {"letters run together", {"-nh"}, {"-n=", "-h="}, {}},
    {"a flag given twice counts once", {"-n", "--dry-run"}, {"-n="}, {}},
    {"an empty value where one may be", {"--name="}, {"--name="}, {}},
    {"after -- every word is a word", {"-n", "--", "-C", "--bogus"}, {"-n="}, {"-C", "--bogus"}},
    {"a dash alone is a word", {"-"}, {}, {"-"}},
};

class CommandLineTaken : public ::testing::TestWithParam<taken_case> {};

TEST_P(CommandLineTaken, GivesTheOptionsAndWordsInOrder) {
    const taken_case& c = GetParam();
    const read_outcome r = read(c.args);
    // The text after << is built on failure alone, so the complaint is read just when there is
    // one.
    ASSERT_FALSE(r.complaint) << *r.complaint;
    // Options and words are compared as two lists, so this checks the order within each, not which
    // option stood before which word.
    EXPECT_EQ(shown(r.given), c.options);
    EXPECT_EQ(r.given.words, c.words);
}

INSTANTIATE_TEST_SUITE_P(Front, CommandLineTaken, ::testing::ValuesIn(taken_cases),
                         support::named_by_what{});

// Here complaint is the whole message, compared letter for letter.
struct refused_case {
    std::string what;
    std::vector<std::string> args;
    std::string complaint;
    const char* negative_number_goes = nullptr;
};

// The message names the part at fault, not the whole word: -nxh complains of -x, and --bogus=3
// leaves out the value. For an option given twice it uses the form typed last. A hint is followed
// by the word itself, so "after --, as in --" and -5 give "goes after --, as in -- -5"; without a
// hint, -5 is just an unknown option.
const refused_case refused_cases[] = {
    {"an unknown letter", {"-x"}, "unknown option -x"},
    {"an unknown letter among known ones", {"-nxh"}, "unknown option -x"},
    {"an unknown word", {"bills", "--bogus"}, "unknown option --bogus"},
    {"an unknown word with a value", {"--bogus=3"}, "unknown option --bogus"},
    {"a value for a flag", {"--dry-run=yes"}, "--dry-run takes no value"},
    {"a missing letter value", {"bills", "-C"}, "-C needs a value"},
    {"a missing word value", {"--customer"}, "--customer needs a value"},
    {"an empty value", {"-C", ""}, "-C needs a value"},
    {"an empty long value", {"--customer="}, "--customer needs a value"},
    {"a value given twice", {"-C", "a", "-C", "b"}, "-C given more than once"},
    {"a value given twice, each way",
     {"-O", "csv", "--output-format", "json"},
     "--output-format given more than once"},
    {"a number below zero, without a hint", {"-5"}, "unknown option -5"},
    {"a number below zero, with a hint",
     {"bills", "-5"},
     "unknown option -5 (a number that begins with a dash goes after --, as in -- -5)",
     "after --, as in --"},
    {"a fraction below zero, with a hint",
     {"-.5"},
     "unknown option -.5 (a number that begins with a dash goes after --, as in -- -.5)",
     "after --, as in --"},
};

class CommandLineRefused : public ::testing::TestWithParam<refused_case> {};

TEST_P(CommandLineRefused, SaysWhyInItsOwnWords) {
    const refused_case& c = GetParam();
    const read_outcome r = read(c.args, c.negative_number_goes);
    // Must stop the test here if there is no complaint, since the next line reads it.
    ASSERT_TRUE(r.complaint);
    EXPECT_EQ(*r.complaint, c.complaint);
}

INSTANTIATE_TEST_SUITE_P(Front, CommandLineRefused, ::testing::ValuesIn(refused_cases),
                         support::named_by_what{});

// Both names begin with "output" and neither equals it, so there is no single match to take. The
// message drops "=x" and lists the candidates in table order.
TEST(CommandLine, AWordThatStartsTwoLongOptionsIsAmbiguous) {
    static constexpr front::option_entry two[] = {
        {.key = 0, .word = "output-format", .takes_value = true},
        {.key = 1, .word = "output-file", .takes_value = true},
    };
    std::vector<std::string> args = {"program", "--output=x"};
    // The pointers stay good because args is not changed after this; the count passed below is 2,
    // without the ending null.
    std::vector<char*> argv = {args[0].data(), args[1].data(), nullptr};
    front::command_words given;
    const std::optional<std::string> complaint =
        front::read_command_line(2, argv.data(), two, given);
    ASSERT_TRUE(complaint);
    EXPECT_EQ(*complaint, "option --output is ambiguous (--output-format, --output-file)");
}

// Guards against state kept between two readings in one process, such as the position getopt keeps
// in optind: a second round that began where the first ended would lose options.
TEST(CommandLine, IsReadAfreshEachTime) {
    for (int round = 0; round < 2; ++round) {
        const read_outcome r = read({"-n", "bills", "-C", "dir"});
        ASSERT_FALSE(r.complaint) << *r.complaint;
        EXPECT_EQ(shown(r.given), (std::vector<std::string>{"-n=", "-C=dir"}));
        // find() gives null for an option that was not given, so the test stops here before the
        // value is read through it.
        ASSERT_NE(r.given.find(key::folder), nullptr);
        EXPECT_EQ(r.given.find(key::folder)->value, "dir");
        EXPECT_FALSE(r.given.has(key::help));
    }
}

struct number_case {
    std::string what;
    std::string text;
    std::optional<std::int32_t> value;  // none: refused
    std::string complaint;              // after "N: TEXT "
};

// The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int. A
// text of digits beyond the range is told apart from one that is no number, however long it is.
// Leading zeros do not mean octal: 007 is 7.
const number_case number_cases[] = {
    {"zero", "0", 0, ""},
    {"the largest", "2147483647", 2147483647, ""},
    {"the lowest", "-2147483648", -2147483647 - 1, ""},
    {"leading zeros", "007", 7, ""},
    {"one past the largest", "2147483648", {}, "is out of range (-2147483648 to 2147483647)"},
    {"one below the lowest", "-2147483649", {}, "is out of range (-2147483648 to 2147483647)"},
    {"far too many digits",
     "99999999999999999999999",
     {},
     "is out of range (-2147483648 to 2147483647)"},
    {"a plus", "+5", {}, "is not a number"},
    {"a blank after", "5 ", {}, "is not a number"},
    {"a blank before", " 5", {}, "is not a number"},
    {"nothing", "", {}, "is not a number"},
    {"a dash alone", "-", {}, "is not a number"},
    {"hexadecimal", "0x10", {}, "is not a number"},
    {"letters after", "12x", {}, "is not a number"},
    {"a fraction", "1.5", {}, "is not a number"},
};

class NumberRead : public ::testing::TestWithParam<number_case> {};

TEST_P(NumberRead, TakesTheInt32RangeAndNothingElse) {
    const number_case& c = GetParam();
    // A value that none of the accepted cases has, so finding it unchanged shows that a refused
    // text stored nothing.
    std::int32_t out = 12345;
    const std::optional<std::string> complaint = front::read_number("N", c.text, out);
    // Tests whether a value is there, not whether it is nonzero: the case "0" comes this way too.
    if (c.value) {
        EXPECT_FALSE(complaint) << *complaint;
        EXPECT_EQ(out, *c.value);
    } else {
        ASSERT_TRUE(complaint);
        // The text is quoted back as it came, blanks included: "5 " gives "N: 5  is not a number",
        // with two blanks.
        EXPECT_EQ(*complaint, "N: " + c.text + " " + c.complaint);
        EXPECT_EQ(out, 12345) << "a refused number is not stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Front, NumberRead, ::testing::ValuesIn(number_cases),
                         support::named_by_what{});

// The number given to not_expected is the index of the first word too many: from a, b, c and 1 it
// names b and c.
TEST(CommandWords, SayWhatIsWrongWithThem) {
    EXPECT_EQ(front::no_command("a, b or c"), "no command given: a, b or c");
    EXPECT_EQ(front::unknown_command("x", "a, b or c"), "unknown command x (a, b or c)");
    EXPECT_EQ(front::not_expected({"a", "b", "c"}, 1), "not expected here: b c");
}

struct fault_case {
    std::string what;
    storage::status status;
    std::string text;
};

// A failure takes the call, the path and the errno. With errno 0 the reason and its colon are left
// out, and with an empty path the message starts at "cannot". The reasons are the C library's own
// wording for each errno.
const fault_case fault_cases[] = {
    {"a failed call", storage::status::failure("read", "d/cust.txt", EIO),
     "d/cust.txt: cannot read: Input/output error"},
    {"a failed call without an errno", storage::status::failure("lock", "d", 0), "d: cannot lock"},
    {"a refusal", storage::status::refusal(storage::error_kind::not_plain_file, "d/cust.txt"),
     "d/cust.txt: is not a plain file"},
    {"a link to nothing", storage::status::refusal(storage::error_kind::dangling_link, "out.csv"),
     "out.csv: is a link to a file that does not exist"},
    {"no file", storage::status::failure("write", "", ENOSPC),
     "cannot write: No space left on device"},
};

class FaultText : public ::testing::TestWithParam<fault_case> {};

TEST_P(FaultText, NamesTheFileThenWhatIsWrong) {
    EXPECT_EQ(front::fault_text(GetParam().status), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Front, FaultText, ::testing::ValuesIn(fault_cases),
                         support::named_by_what{});

TEST(FaultText, NamesTheFileInTheFolderGiven) {
    // A slash is added just where the folder does not end in one. The name "." stands for the
    // folder itself, an absolute name replaces the folder, and an empty name stays empty, so a
    // fault that names no file does not gain one.
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"", "cust.txt", "cust.txt"},
        {"d", "cust.txt", "d/cust.txt"},
        {"d/", "cust.txt", "d/cust.txt"},
        {"/srv/bills", "temp.txt", "/srv/bills/temp.txt"},
        {"d", ".", "d"},
        {"d", "/etc/passwd", "/etc/passwd"},
        {"d", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " and " + c.name);
        EXPECT_EQ(front::path_in(c.folder, c.name), c.path);
        // Joins through a status as well, so in_folder and path_in must agree on each case, and
        // the errno must come through unchanged.
        const storage::status s =
            front::in_folder(storage::status::failure("open", c.name, EACCES), c.folder);
        EXPECT_EQ(s.path, c.path);
        EXPECT_EQ(s.err, EACCES);
    }
    // A failure on the real path is told under the name given instead: /x/real.csv becomes
    // out.csv.
    EXPECT_EQ(front::named(storage::status::failure("write", "/x/real.csv", EIO), "out.csv").path,
              "out.csv");
    // A refusal may name a link met on the way: it keeps its name.
    EXPECT_EQ(front::named(storage::status::refusal(storage::error_kind::untrusted_link, "exports"),
                           "exports/summary.csv")
                  .path,
              "exports");
    EXPECT_EQ(front::output_left("out.csv", true), "out.csv is unchanged");
    EXPECT_EQ(front::output_left("out.csv", false), front::nothing_written);
}

// What a forked body wrote to standard error, named as program.
std::string standard_error_of(const char* program, const std::function<void()>& say) {
    // A memory file and not a pipe: it holds what was written until the child has ended, with no
    // reader needed meanwhile.
    support::unique_fd err(::memfd_create("err", MFD_CLOEXEC));
    if (!err.is_open()) return "(no memfd)";
    const support::exit_status status = support::run_forked([&] {
        // Done in the child, so the parent's standard error is untouched. The status 10 tells a
        // failed dup2 from a body that ran to its end.
        if (::dup2(err.get(), STDERR_FILENO) < 0) return 10;
        // Comes before say(), as the messages are expected under the program name given here.
        front::start(program, process::broken_pipe::ends_program);
        say();
        return 0;
    });
    // The reason is returned as the text, so the caller's comparison fails and shows it.
    if (!status.exited_with(0)) return "(the body " + status.describe() + ")";
    std::string text(4096, '\0');
    // Reads from offset 0 explicitly. Parent and child share one file offset, which the child's
    // writes moved to the end, so a plain read would find nothing. At most 4096 bytes come back.
    const ssize_t n = ::pread(err.get(), text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

TEST(Messages, AreOneLineEachUnderTheProgramsName) {
    const storage::status fault = storage::status::failure("write", "bill1.txt", ENOSPC);
    // An empty second argument to complain leaves out the semicolon and what follows. A reader
    // that has gone (EPIPE) is no fault worth a line, so nothing is expected, while EIO on the
    // same output is told.
    const struct {
        const char* what;
        std::function<void()> say;
        std::string written;
    } cases[] = {
        {"a complaint", [] { front::complain("no user name given"); },
         "tessarin-x: no user name given\n"},
        {"a fault and what was not done", [&] { front::complain(fault, "nothing changed"); },
         "tessarin-x: bill1.txt: cannot write: No space left on device; nothing changed\n"},
        {"a fault alone", [&] { front::complain(fault, ""); },
         "tessarin-x: bill1.txt: cannot write: No space left on device\n"},
        {"a wrong command line",
         [] { EXPECT_EQ(front::usage_error("unknown option -x"), front::exit_usage); },
         "tessarin-x: unknown option -x\ntessarin-x: try 'tessarin-x --help'\n"},
        {"a lost standard output", [] { front::say_lost_output(EIO); },
         "tessarin-x: standard output: Input/output error\n"},
        {"a reader that has gone", [] { front::say_lost_output(EPIPE); }, ""},
        {"memory for some work", [] { front::say_out_of_memory("check"); },
         "tessarin-x: check: out of memory\n"},
        {"memory for the program", [] { front::say_out_of_memory(""); },
         "tessarin-x: out of memory\n"},
        {"memory a run could not have",
         [] {
             // The lambda names its return type because a body that just throws would otherwise
             // return void, and there would be no exit status to give back.
             EXPECT_EQ(front::with_memory_said("summary", []() -> int { throw std::bad_alloc(); }),
                       front::exit_failed);
         },
         "tessarin-x: summary: out of memory\n"},
        {"a run that had its memory",
         [] { EXPECT_EQ(front::with_memory_said("summary", [] { return 7; }), 7); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(standard_error_of("tessarin-x", c.say), c.written);
    }
}

// The text is made inside the child, after the program name is set there. Just its beginning and
// end are checked, so the test does not depend on the version number.
TEST(Messages, TheVersionNamesTheProgram) {
    const std::string said = standard_error_of("tessarin-x", [] {
        const std::string text = front::version_text();
        (void)front::write_output(STDERR_FILENO, text);
    });
    EXPECT_TRUE(said.starts_with("tessarin-x (Tessarin) ")) << said;
    EXPECT_TRUE(said.ends_with("\n")) << said;
}

// A pipe whose ends are both non-blocking, as another program may leave
// a shared one.
support::pipe_ends nonblocking_pipe() {
    support::pipe_ends p = support::make_pipe();
    // The two ends of a pipe keep separate status flags, so setting one leaves the other blocking.
    // Adding to the flags read back keeps those already set.
    for (int fd : {p.read.get(), p.write.get()}) {
        EXPECT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    }
    return p;
}

TEST(Streams, InputThatHasNotComeYetIsWaitedFor) {
    support::pipe_ends p = nonblocking_pipe();
    // Writes after a pause, so that the first read should find the pipe empty and get EAGAIN
    // rather than data or an end.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        support::write_all(p.write.get(), "late\n");
        // Closes the sole write end, which is what gives the reader its end of input; without it
        // the loop below would go on waiting.
        p.write.reset();
    });
    std::string got;
    char buf[16];
    for (ssize_t n; (n = front::read_input(p.read.get(), buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    late.join();
    EXPECT_EQ(got, "late\n") << "the end came only when the writer closed the pipe";
}

TEST(Streams, AFullOutputIsWaitedForAndGetsEveryByte) {
    support::pipe_ends p = nonblocking_pipe();
    const int capacity = ::fcntl(p.write.get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    std::string text;
    // At least four times what the pipe holds, so the writer must meet a full pipe: 262144 bytes
    // for a capacity of 65536. The running numbers make a lost, repeated or misplaced piece show
    // in the comparison.
    for (int i = 0; text.size() < static_cast<std::size_t>(capacity) * 4; ++i)
        text += std::to_string(i) + "\n";
    std::string got;
    // Until join() returns, got belongs to this thread alone.
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(p.read.get(), buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0) {
                // Zero means the write end is closed and the pipe is empty, so the text is
                // complete.
                return;
            } else if (errno == EAGAIN) {
                // The read end is non-blocking too, so an empty pipe gives EAGAIN; a short sleep
                // keeps the loop from spinning. EINTR falls through to another try, and any other
                // error ends the thread.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (errno != EINTR) {
                return;
            }
        }
    });
    EXPECT_EQ(front::write_output(p.write.get(), text), 0);
    // Must come before join(): the reader stops when it sees the end, which it gets when this end
    // is closed.
    p.write.reset();
    reader.join();
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not the whole texts.
    EXPECT_TRUE(got == text) << got.size() << " bytes of " << text.size();
}

TEST(Streams, AnOutputThatFailsGivesItsErrno) {
    support::pipe_ends p = support::make_pipe();
    // With no read end left, a write gives EPIPE and raises SIGPIPE, whose default action would
    // end the test program.
    p.read.reset();
    // SIGPIPE ignored, as the programs that go on without a screen have it:
    // the write fails with EPIPE instead.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    // Keeps the former handling in old, which is put back after the write so that later tests do
    // not run with SIGPIPE ignored.
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
    EXPECT_EQ(front::write_output(p.write.get(), "x"), EPIPE);
    ::sigaction(SIGPIPE, &old, nullptr);
    // write_output returns the errno itself, whereas read_input below returns -1 and leaves the
    // reason in errno. Descriptor -1 is never open, so both give EBADF.
    EXPECT_EQ(front::write_output(-1, "x"), EBADF);
    char c;
    EXPECT_EQ(front::read_input(-1, &c, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
