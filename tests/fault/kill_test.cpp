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
// read past and cut off before it appends.
//
//   TESSARIN_KILL_TRIALS   runs to make (default 100)
//   TESSARIN_KILL_SEED     seed of the random choices (default 1)
//   TESSARIN_KILL_SECONDS  stop starting new runs after this long (default 600)
//
// A longer run, after make test has built the tests:
//   TESSARIN_KILL_TRIALS=2000 TESSARIN_KILL_SEED=7 ctest --preset asan -R KillTest
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "kill/batch.hpp"
#include "kill/ledger.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace kill_test {
namespace {

long setting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

struct kill_plan {
    bool self = false;           // tessarin_faulty kills itself at a seam call
    long at_call = 0;            // self: the call
    const char* when = "kill-after";
    int after_answer = 0;        // from outside: after this many answers...
    std::chrono::microseconds delay{0};  // ...and this much later
};

kill_plan make_plan(std::mt19937& rng, std::size_t batch_size) {
    kill_plan plan;
    plan.self = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    // About twenty calls an action; numbers past the end let a run finish.
    plan.at_call = std::uniform_int_distribution<long>(1, 24 * static_cast<long>(batch_size))(rng);
    plan.when = std::uniform_int_distribution<int>(0, 1)(rng) == 1 ? "kill-after" : "kill-before";
    // Login answers, then up to four answers an action.
    plan.after_answer = std::uniform_int_distribution<int>(2, 2 + 4 * static_cast<int>(batch_size))(rng);
    plan.delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
    return plan;
}

struct run_outcome {
    std::vector<said> texts;
    bool clean_end = false;
    std::string output;
    std::string problem;  // the harness's own trouble: a hang, a wrong prompt
};

// Answers each prompt as it appears, and kills the program as planned.
run_outcome drive(const support::login_settings_file& login, const std::string& folder,
                  const std::vector<action>& batch, const kill_plan& plan) {
    using support::clock;
    support::launch_options options{.argv = {plan.self ? TESSARIN_FAULTY : TESSARIN_PROGRAM},
                                    .folder = folder,
                                    .env = {{"TESSARIN_CONFIG", login.path()}}};
    // A kill during the leak check at exit makes that check complain on
    // standard error; leaks are the other tests' business.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back({"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
    if (plan.self) {
        options.env.push_back({"TESSARIN_FAULT_AT", std::to_string(plan.at_call)});
        options.env.push_back({"TESSARIN_FAULT_KIND", plan.when});
    }
    const std::string user = login.who().user + "\n";
    const std::string password = login.who().password + "\n";

    run_outcome result;
    support::child_process child(options);
    const clock::time_point deadline = clock::now() + std::chrono::seconds(60);
    std::optional<clock::time_point> kill_at;
    std::vector<std::size_t> starts;  // where each action's output begins
    std::size_t answered_at = 0;
    int answers = 0;
    for (;;) {
        clock::time_point until = kill_at ? std::min(*kill_at, deadline) : deadline;
        support::child_process::pumped p = child.pump(until);
        if (p == support::child_process::pumped::closed) break;
        if (p == support::child_process::pumped::deadline) {
            if (kill_at && clock::now() >= *kill_at) {
                child.kill();
                kill_at = clock::time_point::max();
                continue;
            }
            result.problem = "the program hung";
            break;
        }
        const std::string& out = child.output();
        std::string_view prompt;
        prompt_kind waiting = waiting_at(out, prompt);
        if (waiting == prompt_kind::none || out.size() == answered_at) continue;
        std::string answer;
        if (waiting == prompt_kind::username) {
            answer = user;
        } else if (waiting == prompt_kind::password) {
            answer = password;
        } else if (waiting == prompt_kind::menu) {
            starts.push_back(out.size());
            answer = starts.size() <= batch.size() ? batch[starts.size() - 1].choice() : "5\n";
        } else if (starts.empty() || starts.size() > batch.size() ||
                   !batch[starts.size() - 1].answer(prompt)) {
            result.problem = "no answer for the prompt \"" + std::string(prompt) + "\"";
            break;
        } else {
            answer = *batch[starts.size() - 1].answer(prompt);
        }
        child.send(answer);
        answered_at = out.size();
        if (!plan.self && ++answers == plan.after_answer) kill_at = clock::now() + plan.delay;
    }
    const support::exit_status status = child.wait_or_kill(deadline + std::chrono::seconds(10));
    result.output = child.output();
    result.clean_end = status.exited_with(0);
    if (result.problem.empty() && !result.clean_end && !status.ended_by(SIGKILL)) {
        result.problem = "the program ended with " + status.describe();
    }
    if (!child.errors().empty()) result.problem += " standard error: " + child.errors();
    for (std::size_t i = 0; i < starts.size() && i < batch.size(); ++i) {
        std::size_t end = i + 1 < starts.size() ? starts[i + 1] : result.output.size();
        result.texts.push_back({&batch[i], result.output.substr(starts[i], end - starts[i])});
    }
    return result;
}

// What a power failure in the middle of an append leaves: part of a record.
void tear_a_record_file(std::mt19937& rng, const support::scratch_folder& folder) {
    const char* name = std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? "cust.txt" : "bill1.txt";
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
    long made = 0, kills = 0, tears = 0;

    for (long trial = 1; trial <= trials && support::clock::now() - started < budget; ++trial) {
        if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
            tear_a_record_file(rng, folder);
            ++tears;
        }
        std::vector<action> batch = make_batch(rng, static_cast<int>(trial), book.known());
        kill_plan plan = make_plan(rng, batch.size());
        std::string name = "seed " + std::to_string(seed) + ", run " + std::to_string(trial) +
                           " (" + describe(plan) + ")";
        book.set_run(name);
        run_outcome outcome = drive(login, folder.path(), batch, plan);
        ASSERT_TRUE(outcome.problem.empty()) << name << ": " << outcome.problem << "\nit said:\n"
                                             << outcome.output;
        book.after_run(batch, outcome.texts, folder.snapshot(), outcome.clean_end);
        ASSERT_TRUE(book.problems().empty()) << book.problems().front() << "\nit said:\n" << outcome.output;
        ++made;
        kills += outcome.clean_end ? 0 : 1;
    }

    // A last run without a kill must find everything in order and leave no
    // transient file behind.
    std::vector<action> last = {{action::add_customer, "last one", "1.5", 1.5f},
                                {action::delete_bill, "", "", 0, 0, 0, 999999}};
    if (!book.known().customers.empty()) {
        last.push_back({action::generate_bill, "", "", 0, book.known().customers.front(), 3});
    }
    book.set_run("the last run");
    kill_plan no_kill;
    no_kill.after_answer = -1;
    run_outcome outcome = drive(login, folder.path(), last, no_kill);
    ASSERT_TRUE(outcome.problem.empty()) << outcome.problem;
    ASSERT_TRUE(outcome.clean_end);
    support::folder_snapshot files = folder.snapshot();
    book.after_run(last, outcome.texts, files, true);
    EXPECT_TRUE(book.problems().empty()) << book.problems().front();
    for (const char* transient : {"temp.txt", "cus.txt.new", "bi.txt.new"}) {
        EXPECT_EQ(files.count(transient), 0u) << transient << " outlived the last run";
    }
    EXPECT_EQ(files["cust.txt"].bytes.size() % support::customer_size, 0u);
    EXPECT_EQ(files["bill1.txt"].bytes.size() % support::bill_size, 0u);
    if (made >= 20) {
        EXPECT_GT(kills, 0) << "no run was killed";
    }

    std::cout << made << " runs (" << kills << " killed, " << tears << " torn appends), "
              << book.confirmed_customers() << " customers, " << book.confirmed_bills()
              << " bills and " << book.confirmed_deletions() << " deletions confirmed\n";
}

}  // namespace
}  // namespace kill_test
