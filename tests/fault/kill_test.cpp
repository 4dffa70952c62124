// Kills the program with SIGKILL at seeded random moments while it works
// through batches of registrations, bills and deletions typed into a pipe,
// and resumes in the same folder every time. After every kill, each record
// the program confirmed must be on disk (each bill it said it deleted must
// be gone), no number may come twice, and the files must hold whole records.
//
// Half the runs kill the real program from outside, a random moment after
// a random answer; the other half let tessarin_faulty kill itself at a
// random file system call, so the moments between any two calls are hit.
// Some runs first leave a torn record at the end of a record file, as a
// power failure in the middle of an append would, which the next run must
// read past and cut off before it appends. A third of the runs have a
// second session beside them in the same folder, never killed, with a
// longer batch of its own typed ahead, so that it is changing the files
// when the kill comes: its confirmations join the ledger, its texts must
// hold no error, and the kill must cost it nothing.
//
//   TESSARIN_KILL_TRIALS   runs to make (default 100)
//   TESSARIN_KILL_SEED     seed of the random choices (default 1)
//   TESSARIN_KILL_SECONDS  stop starting new runs after this long (default 600)
//
// A longer run, after make test has built the tests:
//   TESSARIN_KILL_TRIALS=2000 TESSARIN_KILL_SEED=7 ctest --preset asan -R KillTest
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "ledger/batch.hpp"
#include "ledger/ledger.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace kill_test {
namespace {

using namespace session_ledger;

long setting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

struct kill_plan {
    bool self = false;  // tessarin_faulty kills itself at a seam call
    long at_call = 0;   // self: the call
    const char* when = "kill-after";
    int after_answer = 0;                // from outside: after this many answers...
    std::chrono::microseconds delay{0};  // ...and this much later
};

kill_plan make_plan(std::mt19937& rng, std::size_t batch_size) {
    kill_plan plan;
    plan.self = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    // About twenty calls an action; numbers past the end let a run finish.
    plan.at_call = std::uniform_int_distribution<long>(1, 24 * static_cast<long>(batch_size))(rng);
    plan.when = std::uniform_int_distribution<int>(0, 1)(rng) == 1 ? "kill-after" : "kill-before";
    // Login answers, then up to four answers an action.
    plan.after_answer =
        std::uniform_int_distribution<int>(2, 2 + 4 * static_cast<int>(batch_size))(rng);
    plan.delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
    return plan;
}

struct run_outcome {
    std::vector<said> texts;
    bool clean_end = false;  // ended by itself, with the status its batch ends with
    std::string output;
    std::string problem;  // the harness's own trouble: a hang, a wrong prompt
};

// One program answering its batch prompt by prompt, killed as planned. It
// moves on in slices, so that two of them can run side by side.
class dialogue {
  public:
    dialogue(const support::login_settings_file& login, const std::string& folder,
             const std::vector<action>& batch, int ending_status, const kill_plan& plan)
        : batch_(batch),
          ending_status_(ending_status),
          plan_(plan),
          user_(login.who().user + "\n"),
          password_(login.who().password + "\n"),
          child_(options(login, folder, plan)),
          deadline_(support::clock::now() + std::chrono::seconds(60)) {}

    bool running() const { return running_; }
    // Past the login: the first menu has been answered.
    bool at_work() const { return !starts_.empty(); }

    // Takes in output until the slice ends, answering each prompt as it
    // appears and killing when the plan says; false once the program's
    // output has ended or the dialogue went wrong.
    bool advance(support::clock::time_point slice_end);
    run_outcome finish();

  private:
    static support::launch_options options(const support::login_settings_file& login,
                                           const std::string& folder, const kill_plan& plan);
    void answer();

    const std::vector<action>& batch_;
    const int ending_status_;
    const kill_plan plan_;
    const std::string user_, password_;
    support::child_process child_;
    const support::clock::time_point deadline_;
    std::optional<support::clock::time_point> kill_at_;
    std::vector<std::size_t> starts_;  // where each action's output begins
    std::size_t answered_at_ = 0;
    int answers_ = 0;
    bool running_ = true;
    std::string problem_;
};

support::launch_options dialogue::options(const support::login_settings_file& login,
                                          const std::string& folder, const kill_plan& plan) {
    support::launch_options options{.argv = {plan.self ? TESSARIN_FAULTY : TESSARIN_PROGRAM},
                                    .folder = folder,
                                    .env = {{"TESSARIN_CONFIG", login.path()}}};
    if (plan.self) {
        options.env.push_back({"TESSARIN_FAULT_AT", std::to_string(plan.at_call)});
        options.env.push_back({"TESSARIN_FAULT_KIND", plan.when});
    }
    return options;
}

bool dialogue::advance(support::clock::time_point slice_end) {
    using support::clock;
    if (!running_) return false;
    clock::time_point until =
        std::min(slice_end, kill_at_ ? std::min(*kill_at_, deadline_) : deadline_);
    support::child_process::pumped p = child_.pump(until);
    if (p == support::child_process::pumped::closed) {
        running_ = false;
    } else if (p == support::child_process::pumped::deadline) {
        if (kill_at_ && clock::now() >= *kill_at_) {
            child_.kill();
            kill_at_ = clock::time_point::max();
        } else if (clock::now() >= deadline_) {
            problem_ = "the program hung";
            running_ = false;
        }
    } else {
        answer();
    }
    return running_;
}

void dialogue::answer() {
    const std::string& out = child_.output();
    std::string_view prompt;
    prompt_kind waiting = waiting_at(out, prompt);
    if (waiting == prompt_kind::none || out.size() == answered_at_) return;
    std::string keys;
    if (waiting == prompt_kind::username) {
        keys = user_;
    } else if (waiting == prompt_kind::password) {
        keys = password_;
    } else if (waiting == prompt_kind::menu) {
        starts_.push_back(out.size());
        keys = starts_.size() <= batch_.size() ? batch_[starts_.size() - 1].choice() : "5\n";
    } else if (starts_.empty() || starts_.size() > batch_.size() ||
               !batch_[starts_.size() - 1].answer(prompt)) {
        problem_ = "no answer for the prompt \"" + std::string(prompt) + "\"";
        running_ = false;
        return;
    } else {
        keys = *batch_[starts_.size() - 1].answer(prompt);
    }
    child_.send(keys);
    answered_at_ = out.size();
    if (!plan_.self && ++answers_ == plan_.after_answer)
        kill_at_ = support::clock::now() + plan_.delay;
}

run_outcome dialogue::finish() {
    run_outcome result;
    result.problem = problem_;
    const support::exit_status status = child_.wait_or_kill(deadline_ + std::chrono::seconds(10));
    result.output = child_.output();
    result.clean_end = status.exited_with(ending_status_);
    if (result.problem.empty() && !result.clean_end && !status.ended_by(SIGKILL)) {
        result.problem = "the program ended with " + status.describe();
    }
    if (!child_.errors().empty()) result.problem += " standard error: " + child_.errors();
    for (std::size_t i = 0; i < starts_.size() && i < batch_.size(); ++i) {
        std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : result.output.size();
        result.texts.push_back({&batch_[i], result.output.substr(starts_[i], end - starts_[i])});
    }
    return result;
}

run_outcome drive(const support::login_settings_file& login, const std::string& folder,
                  const std::vector<action>& batch, const known_numbers& known,
                  const kill_plan& plan) {
    dialogue session(login, folder, batch, ending_status(batch, known), plan);
    while (session.advance(support::clock::time_point::max())) {
    }
    return session.finish();
}

// The second session's run, typed ahead.
struct beside_outcome {
    typed_session seen;
    bool went_as_typed = false;
    bool clean_end = false;
    bool ran_past_the_kill = false;  // still running when the planned run ended
    std::string output;
    std::string problem;
};

// The planned run and, beside it in the same folder, a second session that
// is never killed: its answers, all typed ahead once the planned run is
// past its login, keep it changing the files flat out.
std::pair<run_outcome, beside_outcome> drive_beside(const support::login_settings_file& login,
                                                    const std::string& folder,
                                                    const std::vector<action>& batch,
                                                    const kill_plan& plan,
                                                    const std::vector<action>& other_batch,
                                                    const known_numbers& known) {
    dialogue planned(login, folder, batch, ending_status(batch, known), plan);
    support::child_process other(
        {.argv = {TESSARIN_PROGRAM}, .folder = folder, .env = {{"TESSARIN_CONFIG", login.path()}}});
    const std::string other_keys = typed_ahead(login.keys(), other_batch, known);
    const auto deadline = support::deadline_after(std::chrono::seconds(60));
    const auto slice = std::chrono::milliseconds(2);
    bool sent = false;
    beside_outcome result;
    while (planned.advance(support::clock::now() + slice)) {
        if (!sent && planned.at_work()) {
            other.send(other_keys);
            other.close_input();
            sent = true;
        }
        if (other.output_open()) (void)other.pump(support::clock::now() + slice);
    }
    result.ran_past_the_kill = sent && other.output_open();
    if (!sent) other.send(other_keys);
    const support::exit_status status = other.finish(deadline);
    result.clean_end = status.exited_with(ending_status(other_batch, known));
    result.output = other.output();
    if (!result.clean_end) result.problem = "it ended with " + status.describe();
    if (!other.errors().empty()) result.problem += " standard error: " + other.errors();
    result.seen = read_typed_session(result.output, other_keys);
    result.went_as_typed = result.seen.actions == other_batch;
    return {planned.finish(), std::move(result)};
}

// What a power failure in the middle of an append leaves: part of a record.
void tear_a_record_file(std::mt19937& rng, const support::scratch_folder& folder) {
    const char* name =
        std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? "cust.txt" : "bill1.txt";
    std::size_t size = name[0] == 'c' ? support::customer_size : support::bill_size;
    std::optional<std::string> bytes = folder.read(name);
    if (!bytes || bytes->size() % size != 0) return;
    std::size_t cut = std::uniform_int_distribution<std::size_t>(1, size - 1)(rng);
    folder.append(name, std::string(cut, '\x5a'));
}

std::string describe(const kill_plan& plan) {
    if (plan.self) return std::string(plan.when) + " at call " + std::to_string(plan.at_call);
    return "SIGKILL " + std::to_string(plan.delay.count()) + " us after answer " +
           std::to_string(plan.after_answer);
}

TEST(KillTest, ConfirmedRecordsSurviveSigkillAtAnyMoment) {
    const long trials = setting("TESSARIN_KILL_TRIALS", 100);
    const long seed = setting("TESSARIN_KILL_SEED", 1);
    const auto budget = std::chrono::seconds(setting("TESSARIN_KILL_SECONDS", 600));
    const support::login_settings_file login;
    support::scratch_folder folder("kill");
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    ledger book;
    const auto started = support::clock::now();
    long made = 0, kills = 0, tears = 0, besides = 0, overlapped = 0;

    for (long trial = 1; trial <= trials && support::clock::now() - started < budget; ++trial) {
        if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
            tear_a_record_file(rng, folder);
            ++tears;
        }
        const known_numbers known = book.known();
        std::vector<action> batch = make_batch(rng, "t" + std::to_string(trial), known);
        kill_plan plan = make_plan(rng, batch.size());
        const bool beside = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
        std::vector<action> other_batch;
        for (int part = 0; beside && part < 4; ++part) {
            // Only the last part may end with an action that stops the run.
            std::vector<action> more = make_batch(
                rng, "u" + std::to_string(trial) + "." + std::to_string(part), known, part == 3);
            other_batch.insert(other_batch.end(), more.begin(), more.end());
        }
        std::string name = "seed " + std::to_string(seed) + ", run " + std::to_string(trial) +
                           " (" + describe(plan) + (beside ? ", a second session beside it" : "") +
                           ")";
        book.set_round(name);
        std::vector<session_record> round;
        std::string said_all;
        beside_outcome other;  // the ledger reads its actions after this block
        if (beside) {
            run_outcome outcome;
            std::tie(outcome, other) =
                drive_beside(login, folder.path(), batch, plan, other_batch, known);
            said_all = outcome.output + "\nthe second session said:\n" + other.output;
            ASSERT_TRUE(outcome.problem.empty())
                << name << ": " << outcome.problem << "\nit said:\n"
                << said_all;
            ASSERT_TRUE(other.problem.empty() && other.clean_end)
                << name << ", the second session: " << other.problem << "\nit said:\n"
                << said_all;
            // An action that ended early sends the answers after it astray.
            EXPECT_TRUE(other.went_as_typed)
                << name << ": the second session went otherwise than typed:\n"
                << said_all;
            round = {{outcome.texts, outcome.clean_end}, {other.seen.sayings(), true}};
            kills += outcome.clean_end ? 0 : 1;
            ++besides;
            overlapped += !outcome.clean_end && other.ran_past_the_kill;
        } else {
            run_outcome outcome = drive(login, folder.path(), batch, known, plan);
            said_all = outcome.output;
            ASSERT_TRUE(outcome.problem.empty())
                << name << ": " << outcome.problem << "\nit said:\n"
                << said_all;
            round = {{outcome.texts, outcome.clean_end}};
            kills += outcome.clean_end ? 0 : 1;
        }
        book.after_round(round, folder.snapshot());
        ASSERT_TRUE(book.problems().empty()) << book.problems().front().text << "\nit said:\n"
                                             << said_all;
        ++made;
    }

    // A last run without a kill must find everything in order and leave no
    // transient file behind.
    std::vector<action> last = {{action::add_customer, "last one", "1.5", 1.5f},
                                {action::delete_bill, "", "", 0, 0, 0, 999999}};
    if (!book.known().customers.empty()) {
        last.push_back({action::generate_bill, "", "", 0, book.known().customers.front(), 3});
    }
    book.set_round("the last run");
    kill_plan no_kill;
    no_kill.after_answer = -1;
    run_outcome outcome = drive(login, folder.path(), last, book.known(), no_kill);
    ASSERT_TRUE(outcome.problem.empty()) << outcome.problem;
    ASSERT_TRUE(outcome.clean_end);
    support::folder_snapshot files = folder.snapshot();
    book.after_run(outcome.texts, files, true);
    EXPECT_TRUE(book.problems().empty()) << book.problems().front().text;
    for (const char* transient : support::transient_files) {
        EXPECT_EQ(files.count(transient), 0u) << transient << " outlived the last run";
    }
    EXPECT_EQ(files["cust.txt"].bytes.size() % support::customer_size, 0u);
    EXPECT_EQ(files["bill1.txt"].bytes.size() % support::bill_size, 0u);
    if (made >= 20) {
        EXPECT_GT(kills, 0) << "no run was killed";
        EXPECT_GT(besides, 0) << "no run had a second session beside it";
        EXPECT_GT(overlapped, 0) << "no kill came while the second session was at work";
    }

    std::cout << made << " runs (" << kills << " killed, " << besides << " with a second session, "
              << overlapped << " of them killed while it worked, " << tears << " torn appends), "
              << book.confirmed_customers() << " customers, " << book.confirmed_bills()
              << " bills and " << book.confirmed_deletions() << " deletions confirmed\n";
}

}  // namespace
}  // namespace kill_test
