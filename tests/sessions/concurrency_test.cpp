// Several sessions of the program at once in one folder, as clerks at
// their own terminals would work on a shared folder, each with a long
// seeded script of registrations, bills, displays and deletions (of bills
// stored before, of bills the other sessions are making just then, and of
// numbers no bill has), all typed ahead so that every session runs flat
// out. Afterwards a ledger of what each session's output confirmed is held
// against the files: nothing confirmed is lost, no confirmed deletion is
// undone, no number is confirmed twice, no error text but the ordinary
// "No such ..." ones, and no counter behind its records.
//
//   TESSARIN_SESSIONS_SEED  seed of the scripts (default 1)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ledger/batch.hpp"
#include "ledger/ledger.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using namespace session_ledger;

constexpr int session_count = 4;
constexpr int actions_each = 300;
constexpr int setup_customers = 12;
constexpr int setup_bills = 240;
const auto session_limit = std::chrono::seconds(150);

long seed_setting() {
    const char* text = std::getenv("TESSARIN_SESSIONS_SEED");
    return text != nullptr && *text != '\0' ? std::atol(text) : 1;
}

template <class T>
T pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// The registrations and bills a round starts from, made by one session.
std::vector<action> setup_script(std::mt19937& rng) {
    std::vector<action> script;
    for (int i = 0; i < setup_customers; ++i) script.push_back(registration(rng, "setup", i));
    for (int i = 0; i < setup_bills; ++i) {
        action a;
        a.kind = action::generate_bill;
        a.cid = 1 + i % setup_customers;
        a.unit = std::uniform_int_distribution<std::int32_t>(0, 500)(rng);
        script.push_back(a);
    }
    return script;
}

// One session's script. Deletions aim at bills stored before the round, at
// numbers the round's own bills are about to get, and at no bill at all.
// Every other session ends with a bill for nobody, which stops its run.
std::vector<action> session_script(std::mt19937& rng, int session, const known_numbers& known,
                                   std::int32_t top_bill) {
    std::vector<action> script;
    const std::int32_t new_bills = session_count * actions_each / 3;
    for (int i = 0; i < actions_each; ++i) {
        int roll = std::uniform_int_distribution<int>(0, 99)(rng);
        action a;
        if (roll < 30) {
            a = registration(rng, "s" + std::to_string(session), i);
        } else if (roll < 65) {
            a.kind = action::generate_bill;
            a.cid = pick(rng, known.customers);
            a.unit = std::uniform_int_distribution<std::int32_t>(0, 500)(rng);
        } else if (roll < 75) {
            a.kind = action::display_bill;
            a.cid = pick(rng, known.customers);
            a.bill = pick(rng, known.bills);
        } else {
            a.kind = action::delete_bill;
            int aim = std::uniform_int_distribution<int>(0, 99)(rng);
            if (aim < 45) {
                a.bill = pick(rng, known.bills);
            } else if (aim < 75) {
                a.bill = top_bill + std::uniform_int_distribution<std::int32_t>(1, new_bills)(rng);
            } else {
                a.bill = unused_number;
            }
        }
        script.push_back(a);
    }
    if (session % 2 == 1) {
        action nobody;
        nobody.kind = action::generate_bill;
        nobody.cid = unused_number;  // ends before the units are asked for
        script.push_back(nobody);
    }
    return script;
}

struct typed {
    std::string keys;
    int answers = 0;  // lines typed
};

typed keys_for(const support::login_settings_file& login, const std::vector<action>& script,
               const known_numbers& known) {
    typed t{typed_ahead(login.keys(), script, known), 0};
    t.answers = static_cast<int>(std::count(t.keys.begin(), t.keys.end(), '\n'));
    return t;
}

support::launch_options program_in(const support::login_settings_file& login,
                                   const std::string& folder) {
    return {
        .argv = {TESSARIN_PROGRAM}, .folder = folder, .env = {{"TESSARIN_CONFIG", login.path()}}};
}

struct session_end {
    std::string output;
    std::string errors;
    support::exit_status status;
};

// Starts every session first, each waiting for its login, then gives them
// all their answers at once and takes in their output in turn.
std::vector<session_end> run_side_by_side(const support::login_settings_file& login,
                                          const std::string& folder,
                                          const std::vector<typed>& inputs) {
    std::vector<std::unique_ptr<support::child_process>> children;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        children.push_back(std::make_unique<support::child_process>(program_in(login, folder)));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        children[i]->send(inputs[i].keys);
        children[i]->close_input();
    }
    const support::clock::time_point deadline = support::deadline_after(session_limit);
    for (bool open = true; open && support::clock::now() < deadline;) {
        open = false;
        for (auto& child : children) {
            if (!child->output_open()) continue;
            open = true;
            (void)child->pump(
                std::min(deadline, support::deadline_after(std::chrono::milliseconds(2))));
        }
    }
    std::vector<session_end> ends;
    for (auto& child : children) {
        support::exit_status status = child->finish(deadline);
        ends.push_back({child->output(), child->errors(), status});
    }
    return ends;
}

// How often, going up the customer numbers the round confirmed, the
// session that got the number changes: one less than the sessions when
// they ran one after another, far more when they ran side by side.
int session_changes(const std::vector<std::vector<said>>& sayings) {
    std::map<std::int32_t, std::size_t> owner;
    for (std::size_t s = 0; s < sayings.size(); ++s) {
        for (const said& one : sayings[s]) {
            for (std::int64_t n :
                 support::numbers_after(one.text, texts::customer_number_is, false)) {
                owner[static_cast<std::int32_t>(n)] = s;
            }
        }
    }
    int changes = 0;
    std::optional<std::size_t> last;
    for (const auto& [number, session] : owner) {
        if (last && *last != session) ++changes;
        last = session;
    }
    return changes;
}

std::size_t count_in(const std::vector<std::vector<said>>& sayings, std::string_view text) {
    std::size_t n = 0;
    for (const auto& session : sayings) {
        for (const said& one : session) n += support::count(one.text, text);
    }
    return n;
}

// The round's deletions and "No such" texts, and how far its sessions ran
// side by side.
std::string describe_round(const std::vector<std::vector<said>>& sayings, const ledger& book,
                           std::int32_t top_bill) {
    int fresh_deleted = 0;  // bills made by the round and deleted by it
    for (const auto& session : sayings) {
        for (const said& one : session) {
            fresh_deleted += one.act->kind == action::delete_bill && one.act->bill > top_bill &&
                             support::contains(one.text, texts::deleted_end);
        }
    }
    const std::size_t no_such = count_in(sayings, texts::no_customer) +
                                count_in(sayings, texts::no_bill) +
                                count_in(sayings, texts::no_such_bill);
    return std::to_string(book.confirmed_deletions()) + " deletions confirmed (" +
           std::to_string(fresh_deleted) + " of bills made meanwhile); " + std::to_string(no_such) +
           " \"No such\" texts; the owner of the next customer " + "number changed " +
           std::to_string(session_changes(sayings)) + " times";
}

std::string describe_problems(const ledger& book) {
    auto n = [&](fault kind) { return std::to_string(book.count(kind)); };
    return "broken promises: " + n(fault::lost) + " lost, " + n(fault::issued_twice) +
           " numbers issued twice, " + n(fault::stored_twice) + " stored twice, " +
           n(fault::deletion_undone) + " deletions undone, " + n(fault::deleted_twice) +
           " deletions confirmed twice, " + n(fault::error_text) + " answers with an error text, " +
           n(fault::counter_behind) + " counters behind, " + n(fault::other) + " other";
}

// One session makes the customers and bills the round starts from.
void run_setup(std::mt19937& rng, const support::login_settings_file& login,
               const support::scratch_folder& folder, ledger& book) {
    book.set_round("the setup session");
    const std::vector<action> setup = setup_script(rng);
    // A fresh folder numbers the setup's customers from 1.
    known_numbers registered;
    for (int c = 1; c <= setup_customers; ++c) registered.customers.push_back(c);
    const typed setup_keys = keys_for(login, setup, registered);
    support::run_result made = support::run(program_in(login, folder.path()), setup_keys.keys);
    ASSERT_TRUE(made.clean_exit() && made.errors.empty())
        << made.describe_end() << " " << made.errors;
    const typed_session setup_seen = read_typed_session(made.output, setup_keys.keys);
    ASSERT_EQ(setup_seen.actions, setup) << made.output;
    book.after_run(setup_seen.sayings(), folder.snapshot(), true);
    ASSERT_TRUE(book.problems().empty()) << book.problems().front().text;
}

TEST(SessionsSideBySide, KeepEveryConfirmedChange) {
    const long seed = seed_setting();
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    const support::login_settings_file login;
    support::scratch_folder folder("sessions");
    ledger book;

    run_setup(rng, login, folder, book);
    if (HasFatalFailure()) return;
    const known_numbers known = book.known();
    ASSERT_EQ(known.customers.size(), static_cast<std::size_t>(setup_customers));
    ASSERT_EQ(known.bills.size(), static_cast<std::size_t>(setup_bills));
    const std::int32_t top_bill = *std::max_element(known.bills.begin(), known.bills.end());

    std::vector<std::vector<action>> scripts;
    std::vector<typed> inputs;
    int answers = 0;
    for (int s = 1; s <= session_count; ++s) {
        scripts.push_back(session_script(rng, s, known, top_bill));
        inputs.push_back(keys_for(login, scripts.back(), known));
        answers += inputs.back().answers;
    }

    const std::string round = "seed " + std::to_string(seed) + ", " +
                              std::to_string(session_count) + " sessions side by side";
    book.set_round(round);
    std::vector<session_end> ends = run_side_by_side(login, folder.path(), inputs);
    std::vector<typed_session> seen;
    std::vector<session_record> records;
    std::vector<std::vector<said>> sayings;
    int astray = 0;
    for (std::size_t s = 0; s < ends.size(); ++s) {
        EXPECT_TRUE(ends[s].status.exited_with(ending_status(scripts[s], known)))
            << "session " << s + 1 << ": " << ends[s].status.describe();
        EXPECT_EQ(ends[s].errors, "") << "session " << s + 1;
        seen.push_back(read_typed_session(ends[s].output, inputs[s].keys));
    }
    for (std::size_t s = 0; s < ends.size(); ++s) {
        // An action that ended early (an error where none was due) makes
        // the answers after it go to other questions than they were for.
        const std::vector<action>& done = seen[s].actions;
        auto went = std::mismatch(done.begin(), done.end(), scripts[s].begin(), scripts[s].end());
        if (went.first != done.end() || went.second != scripts[s].end()) {
            ++astray;
            ADD_FAILURE() << "session " << s + 1 << " went otherwise than typed from its action "
                          << went.second - scripts[s].begin() + 1 << " on";
        }
        sayings.push_back(seen[s].sayings());
        records.push_back(
            {sayings.back(), ends[s].status.exited_with(ending_status(scripts[s], known))});
    }
    const int customers_before = book.confirmed_customers();
    const int bills_before = book.confirmed_bills();
    support::folder_snapshot files = folder.snapshot();
    book.after_round(records, files);

    std::cout << round << ": " << answers << " answers typed ahead, "
              << book.confirmed_customers() - customers_before << " registrations, "
              << book.confirmed_bills() - bills_before << " bills and "
              << describe_round(sayings, book, top_bill) << "; " << astray
              << " sessions went otherwise than typed\n"
              << describe_problems(book) << "\n";

    std::string listed;
    for (std::size_t i = 0; i < book.problems().size() && i < 12; ++i)
        listed += book.problems()[i].text + "\n";
    EXPECT_TRUE(book.problems().empty())
        << book.problems().size() << " broken promises, the first:\n"
        << listed;
    for (const char* transient : support::transient_files) {
        EXPECT_EQ(files.count(transient), 0u) << transient << " outlived the sessions";
    }
    // Sessions that ran one after another would prove nothing here.
    EXPECT_GT(session_changes(sayings), session_count - 1)
        << "the sessions did not run side by side";
}

}  // namespace
