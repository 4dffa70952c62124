// The child set-up of the support library, seen from inside the child: what
// every test that starts the program relies on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/child_process.hpp"
#include "support/failure.hpp"
#include "support/output_text.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::child_process;
using support::deadline_after;

// A signal set of /proc/PID/status, without the signals from 32 up to
// SIGRTMIN, which glibc keeps for itself and lets no program change.
unsigned long long signal_set(const std::string& status, const std::string& name) {
    std::size_t at = status.find("\n" + name + ":\t");
    if (at == std::string::npos) support::fail(name + " is not in " + status);
    unsigned long long set = std::stoull(status.substr(at + name.size() + 3, 16), nullptr, 16);
    for (int sig = 32; sig < SIGRTMIN; ++sig) set &= ~(1ULL << (sig - 1));
    return set;
}

std::string status_of_child(const support::launch_options& how) {
    support::run_result r = support::run(how, "", std::chrono::seconds(30));
    EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    return r.output;
}

// The test process ignores and blocks signals; the child must do neither.
TEST(ChildSetUp, SignalsAtTheirDefaultsUnblockedAndUmaskSet) {
    struct sigaction ignore {
    }, old_int{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &old_int), 0);
    sigset_t term, old_mask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, &term, &old_mask), 0);
    const std::string status =
        status_of_child({.argv = {"/bin/cat", "/proc/self/status"}, .umask = 027});
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    EXPECT_EQ(signal_set(status, "SigIgn"), 0u) << status;
    EXPECT_EQ(signal_set(status, "SigBlk"), 0u) << status;
    EXPECT_TRUE(support::contains(status, "\nUmask:\t0027\n")) << status;
}

TEST(ChildSetUp, OnlyTheStandardDescriptorsAreOpen) {
    support::scratch_folder folder("support");
    support::unique_fd stray(::open(folder.path().c_str(), O_RDONLY));  // not close-on-exec
    ASSERT_TRUE(stray.is_open());
    // ls has the folder it lists open as well: one descriptor more.
    EXPECT_EQ(status_of_child({.argv = {"/bin/ls", "/proc/self/fd"}}), "0\n1\n2\n3\n");
}

TEST(ChildSetUp, FolderAndEnvironmentAsChosen) {
    support::scratch_folder folder("support");
    ::setenv("TESSARIN_CONFIG", "/from/the/developer", 1);
    const std::string env = status_of_child({.argv = {"/bin/sh", "-c", "pwd; env"},
                                             .folder = folder.path(),
                                             .env = {{"TESSARIN_FAULT_AT", "7"}}});
    ::unsetenv("TESSARIN_CONFIG");
    EXPECT_TRUE(env.starts_with(folder.path() + "\n")) << env;
    EXPECT_FALSE(support::contains(env, "TESSARIN_CONFIG")) << env;
    EXPECT_TRUE(support::contains(env, "\nTESSARIN_FAULT_AT=7\n")) << env;
}

// A full pipe: the child's first write finds no room until the test reads,
// and what it wrote comes after every filler byte.
TEST(ChildSetUp, AFullOutputPipeHoldsTheFillerBeforeTheChildsOutput) {
    child_process child({.argv = {"/bin/echo", "after"}, .full_output_pipe = true});
    const support::exit_status status = child.finish(deadline_after(support::hang_limit));
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
    ASSERT_GT(child.prefilled(), 0U);
    EXPECT_EQ(child.output(), std::string(child.prefilled(), support::pipe_filler) + "after\n");
}

TEST(ChildSetUp, AProgramThatCannotStartIsAFailure) {
    EXPECT_THROW(child_process({.argv = {"/nonexistent/program"}}), support::failure);
}

TEST(ChildSetUp, AHungChildIsKilledAtTheDeadline) {
    support::run_result r =
        support::run({.argv = {"/bin/sleep", "60"}}, "", std::chrono::milliseconds(200));
    EXPECT_TRUE(r.timed_out());
    EXPECT_FALSE(r.clean_exit());
}

// Ctrl-Z on the terminal stops a foreground job, and the leader says so.
TEST(ChildSetUp, JobControlReportsAStopFromTheKeyboard) {
    support::terminal_options terminal;
    terminal.job_control = true;
    child_process cat({.argv = {"/bin/cat"}, .terminal = terminal});
    cat.send("line\n");
    (void)cat.read_until("line\nline\n", 0, deadline_after(support::hang_limit));
    cat.send("\x1a");
    const auto deadline = deadline_after(support::hang_limit);
    while (cat.job_events().empty() && cat.pump(deadline) != child_process::pumped::deadline) {
    }
    ASSERT_EQ(cat.job_events().size(), 1u);
    EXPECT_EQ(cat.job_events()[0].what, support::job_event::kind::stopped);
    EXPECT_EQ(cat.job_events()[0].signal, SIGTSTP);
    cat.signal(SIGCONT);
    cat.send("\x04");
    EXPECT_TRUE(cat.finish(deadline_after(support::hang_limit)).exited_with(0));
}

}  // namespace
