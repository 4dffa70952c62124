// A change waits while another session holds the folder's lock: here the
// test itself holds it, as a session in the middle of its own change
// would. The program is seen to wait in flock(2) itself (its current
// system call, from /proc), with no confirmation out and no file touched.
// Ctrl-C then ends it by that signal with the folder exactly as it was
// (nothing stored, no file left behind); or, once the lock is let go, the
// change completes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/child_process.hpp"
#include "support/failure.hpp"
#include "support/login_settings.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"
#include "support/unique_fd.hpp"

namespace {

using support::encode;

// The exclusive lock on a folder, as a session holds it for its change.
class held_lock {
  public:
    explicit held_lock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.is_open()) support::fail_errno("open " + folder);
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) < 0) support::fail_errno("flock " + folder);
    }
    void release() { fd_.reset(); }

  private:
    support::unique_fd fd_;
};

// The system call the process is in, while it sleeps in one.
std::optional<long> current_call(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(in >> number) || number < 0) return std::nullopt;
    return number;
}

// Pumps the program's output until it sleeps in flock; a failure if the
// text that only the change's end can bring appears first, or the output
// ends, or the time limit passes.
bool waits_in_flock(support::child_process& child, std::string_view not_before) {
    const support::clock::time_point deadline = support::deadline_after(support::hang_limit);
    for (;;) {
        if (child.output().find(not_before) != std::string::npos) {
            ADD_FAILURE() << "the change went on while the lock was held:\n" << child.output();
            return false;
        }
        if (current_call(child.pid()) == SYS_flock) return true;
        if (support::clock::now() >= deadline) {
            ADD_FAILURE() << "the program never waited in flock:\n" << child.output();
            return false;
        }
        if (child.pump(support::deadline_after(std::chrono::milliseconds(5))) ==
            support::child_process::pumped::closed) {
            ADD_FAILURE() << "the program ended:\n" << child.output();
            return false;
        }
    }
}

const support::customer_rec ann{"Ann", 1, 2.5f};
const support::customer_rec bob{"Bob", 2, 3.5f};
const support::bill_rec first_bill{1, 1, "Ann", 2.5f, 120};
const support::bill_rec second_bill{2, 1, "Ann", 2.5f, 40};

struct wait_case {
    const char* name;
    support::folder_snapshot before;
    std::string keys;  // after the login
    // The lock is taken once this is shown; empty: before the program starts.
    std::string_view lock_at{};
    std::string more_keys{};          // typed once the lock is taken
    std::string_view not_while_held;  // a text the change shows only once it has the lock
    support::folder_snapshot after_interrupt;
    std::string keys_after_release{};
    std::string_view done;  // the text of the completed change
    support::folder_snapshot after_release;
};

std::vector<wait_case> cases() {
    const support::folder_snapshot customers = {{"cust.txt", encode(ann)}, {"cus.txt", "1"}};
    support::folder_snapshot billed = customers;
    billed["bill1.txt"] = encode(first_bill);
    billed["bi.txt"] = "1";
    support::folder_snapshot number_out = billed;
    number_out["bi.txt"] = "2";
    support::folder_snapshot two_bills = billed;
    two_bills["bill1.txt"] = encode(first_bill) + encode(second_bill);
    two_bills["bi.txt"] = "2";
    support::folder_snapshot one_deleted = two_bills;
    one_deleted["bill1.txt"] = encode(second_bill);
    return {
        {.name = "a registration",
         .before = customers,
         .keys = "1\nBob\n3.5\n",
         .not_while_held = texts::customer_number_is,
         .after_interrupt = customers,
         .done = texts::customer_number_is,
         .after_release = {{"cust.txt", encode(ann) + encode(bob)}, {"cus.txt", "2"}}},
        {.name = "a bill generation, for its number",
         .before = billed,
         .keys = "2\n1\n",
         .not_while_held = texts::units_prompt,
         .after_interrupt = billed,
         .keys_after_release = "40\n",
         .done = texts::bill_number_is,
         .after_release = two_bills},
        // The number is out before the units prompt: it stays unused.
        {.name = "a bill generation, for its append",
         .before = billed,
         .keys = "2\n1\n",
         .lock_at = texts::units_prompt,
         .more_keys = "40\n",
         .not_while_held = texts::bill_number_is,
         .after_interrupt = number_out,
         .done = texts::bill_number_is,
         .after_release = two_bills},
        {.name = "a deletion",
         .before = two_bills,
         .keys = "4\n1\n",
         .not_while_held = texts::deleted_end,
         .after_interrupt = two_bills,
         .done = texts::deleted_end,
         .after_release = one_deleted},
    };
}

support::launch_options program_in(const support::login_settings_file& login,
                                   const std::string& folder) {
    return {
        .argv = {TESSARIN_PROGRAM}, .folder = folder, .env = {{"TESSARIN_CONFIG", login.path()}}};
}

// Starts the program on the case's folder and brings it to wait for the
// lock the test holds.
std::optional<held_lock> bring_to_wait(const wait_case& c,
                                       const support::login_settings_file& login,
                                       const support::scratch_folder& folder,
                                       support::child_process& child) {
    std::optional<held_lock> lock;
    if (c.lock_at.empty()) lock.emplace(folder.path());
    child.send(login.keys() + c.keys);
    if (!c.lock_at.empty()) {
        child.read_until(c.lock_at, 0, support::deadline_after(support::hang_limit));
        lock.emplace(folder.path());
        child.send(c.more_keys);
    }
    return lock;
}

TEST(LockWait, CtrlCDuringTheWaitEndsTheProgramWithNothingStored) {
    const support::login_settings_file login;
    for (const wait_case& c : cases()) {
        SCOPED_TRACE(c.name);
        support::scratch_folder folder("lock-wait");
        folder.restore(c.before);
        support::child_process child(program_in(login, folder.path()));
        std::optional<held_lock> lock = bring_to_wait(c, login, folder, child);
        if (!waits_in_flock(child, c.not_while_held)) continue;
        EXPECT_EQ(folder.snapshot(), c.after_interrupt) << "a file changed while the lock was held";

        child.signal(SIGINT);
        support::exit_status status = child.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(status.ended_by(SIGINT)) << status.describe();
        EXPECT_EQ(child.output().find(c.not_while_held), std::string::npos) << child.output();
        EXPECT_EQ(child.errors(), "");
        EXPECT_EQ(folder.snapshot(), c.after_interrupt);
    }
}

TEST(LockWait, TheChangeCompletesOnceTheLockIsLetGo) {
    const support::login_settings_file login;
    for (const wait_case& c : cases()) {
        SCOPED_TRACE(c.name);
        support::scratch_folder folder("lock-wait");
        folder.restore(c.before);
        support::child_process child(program_in(login, folder.path()));
        std::optional<held_lock> lock = bring_to_wait(c, login, folder, child);
        if (!waits_in_flock(child, c.not_while_held)) continue;

        lock->release();
        child.send(c.keys_after_release);
        const auto deadline = support::deadline_after(support::hang_limit);
        std::size_t confirmed = child.read_until(c.done, 0, deadline);
        child.read_until(texts::menu, confirmed, deadline);
        child.send("5\n");
        support::exit_status status = child.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(status.exited_with(0)) << status.describe();
        EXPECT_EQ(child.errors(), "");
        EXPECT_EQ(folder.snapshot(), c.after_release);
    }
}

}  // namespace
