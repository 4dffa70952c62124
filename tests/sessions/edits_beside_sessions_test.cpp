// Corrections beside the clerks' sessions in one folder: while sessions
// typed ahead register customers, make bills and delete bills flat out,
// tessarin-edit renames and reprices their customers and removes spare
// ones, one correction after another; and one more session stops at the
// units prompt of a bill (its number issued) while a correction is made,
// then answers. Afterwards: nothing any session confirmed is lost, every
// bill carries its customer's name as the last rename left it and a price
// the customer had, the bills made across a correction carry the price it
// set, no bill is for a removed customer, and tessarin-report check finds
// the register sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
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
using support::bill_rec;
using support::customer_rec;

constexpr int billed_customers = 8;  // 1 to 8: renamed and repriced
constexpr int spare_customers = 6;   // 9 to 14: no bills, removed
constexpr int first_spare = billed_customers + 1;
constexpr int setup_bills = 40;
constexpr int session_count = 3;
constexpr int actions_each = 120;
constexpr int corrections = 60;
// Used as a divisor in the correction loop: 60 / 8 is 7 in whole numbers, so the clerk stops at i
// = 0, 7, 14 up to 56.
constexpr int timed_bills = 8;
const auto limit = std::chrono::seconds(150);

// Every price a customer is ever given: version v of customer c.
float price_of(int c, int v) {
    // Sixty-fourths are exact in a float, so prices can be compared with == after a trip through
    // text and file. Versions run from 0 to 60, which keeps the fraction below 1, so no two
    // customers share a price.
    return static_cast<float>(c) + static_cast<float>(v) / 64.0f;
}
std::string price_text(int c, int v) {
    char text[32];
    // Six decimals write any sixty-fourth in full, since 1/64 is 0.015625. Customer 3 at version 5
    // gives 3.078125, and fewer digits would round it to a price outside the history.
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(price_of(c, v)));
    return text;
}
std::string name_of(int c, int v) {
    return "cust " + std::to_string(c) + " v" + std::to_string(v);
}

// What the test has made each billed customer, in order.
struct customer_history {
    // The latest name is enough, because a rename also changes the bills already stored. A reprice
    // leaves stored bills alone, so for prices the whole set is kept.
    std::string name;
    float price = 0;
    std::set<std::uint32_t> prices;  // as stored bits
};

// Gives the set of prices an exact key: a price that differs in its last bit counts as another
// price.
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Writes the starting files directly, without running the program, and enters version 0 of each
// customer in the history. The history must match the files, as the checks at the end hold the
// files against it.
void make_register(const support::scratch_folder& folder,
                   std::map<int, customer_history>& history) {
    std::vector<customer_rec> customers;
    for (int c = 1; c <= billed_customers + spare_customers; ++c) {
        customers.push_back({name_of(c, 0), c, price_of(c, 0)});
        history[c] = {name_of(c, 0), price_of(c, 0), {bits(price_of(c, 0))}};
    }
    std::vector<bill_rec> bills;
    for (int b = 1; b <= setup_bills; ++b) {
        // Spreads the bills over customers 1 to 8 (bill 1 goes to customer 2, bill 8 to customer
        // 1), so the spare customers have none and can be removed.
        const int c = 1 + b % billed_customers;
        bills.push_back({b, c, name_of(c, 0), price_of(c, 0), b * 3});
    }
    folder.write("cust.txt", support::encode_all(customers));
    folder.write("bill1.txt", support::encode_all(bills));
    // The counters hold the last number given out, here 14 and 40. New registrations therefore
    // start above the spare customers' numbers, and no removal can hit one of them.
    folder.write("cus.txt", std::to_string(billed_customers + spare_customers));
    folder.write("bi.txt", std::to_string(setup_bills));
}

// Of 100 rolls about 25 register, 55 bill and 20 delete. Bills go to customers 1 to 8, which are
// not removed, so each of them should succeed whatever correction runs beside it.
std::vector<action> session_script(std::mt19937& rng, int session) {
    std::vector<action> script;
    for (int i = 0; i < actions_each; ++i) {
        const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
        action a;
        if (roll < 25) {
            a = registration(rng, "s" + std::to_string(session), i);
        } else if (roll < 80) {
            a.kind = action::generate_bill;
            a.cid = std::uniform_int_distribution<int>(1, billed_customers)(rng);
            a.unit = std::uniform_int_distribution<std::int32_t>(0, 500)(rng);
        } else {
            a.kind = action::delete_bill;
            // Reaches past the 40 stored bills into numbers given out during the run. Three
            // sessions of 120 actions make about 198 bills, so 200 more numbers cover roughly
            // those, and some deletions find no bill yet.
            a.bill = std::uniform_int_distribution<std::int32_t>(1, setup_bills + 200)(rng);
        }
        script.push_back(a);
    }
    return script;
}

support::launch_options menu_in(const support::login_settings_file& login,
                                const std::string& folder) {
    return {
        .argv = {TESSARIN_PROGRAM}, .folder = folder, .env = {{"TESSARIN_CONFIG", login.path()}}};
}

// Keeps the typed-ahead sessions going while the test does other work in the same thread. They get
// their turns through pump, which edit also calls while it waits. The login and the folder are
// held by reference and must outlive this object.
class side_by_side {
  public:
    side_by_side(const support::login_settings_file& login, const support::scratch_folder& folder)
        : login_(login), folder_(folder) {}

    void start(const std::vector<std::string>& inputs) {
        for (const std::string& keys : inputs) {
            sessions_.push_back(
                std::make_unique<support::child_process>(menu_in(login_, folder_.path())));
            sessions_.back()->send(keys);
            sessions_.back()->close_input();
        }
    }

    // Gives every typed-ahead session a turn.
    void pump() {
        // The wait is 1 ms for each session, so a quiet one holds up the others, and the
        // correction beside them, only briefly.
        for (auto& s : sessions_) {
            if (s->output_open())
                (void)s->pump(support::deadline_after(std::chrono::milliseconds(1)));
        }
    }

    // A correction, run to its end while the sessions go on.
    support::run_result edit(const std::vector<std::string>& args) {
        support::launch_options options{.argv = {TESSARIN_EDIT}, .folder = folder_.path()};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.whole_input = "";
        support::child_process edit(options);
        const support::clock::time_point deadline = support::deadline_after(limit);
        // Takes turns between the correction and the sessions. Waiting for the correction alone
        // would leave the sessions' output unread until it ended.
        while (edit.output_open() && support::clock::now() < deadline) {
            (void)edit.pump(support::deadline_after(std::chrono::milliseconds(1)));
            pump();
        }
        support::exit_status end = edit.finish(deadline);
        return {edit.output(), edit.errors(), end};
    }

    std::vector<std::unique_ptr<support::child_process>>& sessions() { return sessions_; }

  private:
    const support::login_settings_file& login_;
    const support::scratch_folder& folder_;
    std::vector<std::unique_ptr<support::child_process>> sessions_;
};

// A bill whose customer is corrected while its session waits at the units.
struct timed_bill {
    std::int32_t number = 0;
    std::int32_t customer = 0;
    // Copied when the bill is confirmed, because a later correction may change the customer's
    // price again while this bill must keep its own.
    float price = 0;  // the price the correction set
};

// Each round makes one correction, and in some rounds the clerk's bill is held open across it. The
// history is updated as each correction succeeds. The files are read after the clerk and all
// sessions have ended, so the checks see a register at rest.
TEST(EditsBesideSessions, NoBillOlderThanTheCorrectionBeforeIt) {
    const support::login_settings_file login;
    support::scratch_folder folder("edit-sessions");
    std::map<int, customer_history> history;
    make_register(folder, history);

    // A fixed seed gives the same scripts on every run; how the sessions interleave still varies.
    std::mt19937 rng(7);
    std::vector<std::vector<action>> scripts;
    std::vector<std::string> inputs;
    known_numbers known;
    for (int c = 1; c <= billed_customers; ++c) known.customers.push_back(c);
    for (int s = 1; s <= session_count; ++s) {
        scripts.push_back(session_script(rng, s));
        inputs.push_back(typed_ahead(login.keys(), scripts.back(), known));
    }
    side_by_side run(login, folder);
    run.start(inputs);

    // The session that waits at the units prompt while a correction is made.
    support::child_process clerk(menu_in(login, folder.path()));
    clerk.send(login.keys());
    // How far the clerk's output has been used. Each search starts here, so a prompt from an
    // earlier bill is not taken for the current one.
    std::size_t seen = 0;
    std::vector<timed_bill> timed;
    std::set<int> removed;
    int version = 0;
    int spare = first_spare;
    for (int i = 0; i < corrections; ++i) {
        const int c = 1 + i % billed_customers;
        const bool at_units = i % (corrections / timed_bills) == 0;
        // Picks a spare customer at stops where i % 3 is 2, which are i = 14, 35 and 56. These
        // remove customers 9, 10 and 11; at other times the bill is for c.
        const int billed =
            at_units && i % 3 == 2 && spare < first_spare + spare_customers ? spare : c;
        if (at_units) {
            // Stops with the bill's number issued and its units unanswered, so the correction
            // below falls between the two steps of making the bill.
            clerk.send("2\n" + std::to_string(billed) + "\n");
            seen = clerk.read_until(texts::units_prompt, seen, support::deadline_after(limit));
        }
        std::vector<std::string> args;
        // Goes up in every round, removals included, so no two corrections set the same name or
        // price. At i = 7 version 8 reprices customer 8 to 8.125.
        ++version;
        if (billed != c) {
            args = {"remove", std::to_string(billed)};
        } else if (i % 2 == 0) {
            args = {"rename", std::to_string(c), name_of(c, version)};
        } else {
            args = {"reprice", std::to_string(c), price_text(c, version)};
        }
        const support::run_result r = run.edit(args);
        // Comes before the bookkeeping below, so the history takes in only corrections that went
        // through.
        ASSERT_TRUE(r.clean_exit())
            << args[0] << " " << args[1] << ": " << r.describe_end() << " " << r.errors;
        if (args[0] == "remove") {
            removed.insert(billed);
            ++spare;
        } else if (args[0] == "rename") {
            history[c].name = name_of(c, version);
        } else {
            history[c].price = price_of(c, version);
            history[c].prices.insert(bits(price_of(c, version)));
        }
        if (at_units) {
            // Answers the units after the correction is complete. The bill must then carry the
            // corrected record, or be refused if its customer is gone.
            clerk.send("7\n");
            if (removed.count(billed) != 0) {
                seen = clerk.read_until("was removed meanwhile).", seen,
                                        support::deadline_after(limit));
            } else {
                // The whole confirmation, up to the menu after it.
                const std::size_t from = seen;
                seen = clerk.read_until(texts::generated, seen, support::deadline_after(limit));
                seen = clerk.read_until(texts::menu, seen, support::deadline_after(limit));
                // Looks only at the output since this bill's units prompt, so exactly one number
                // is expected. The history already holds this round's correction, so the price
                // noted is the one now in force.
                const std::vector<std::int64_t> numbers = support::numbers_after(
                    std::string_view(clerk.output()).substr(from, seen - from),
                    texts::bill_number_is);
                ASSERT_EQ(numbers.size(), 1u);
                timed.push_back(
                    {static_cast<std::int32_t>(numbers.back()), billed, history[billed].price});
            }
        }
        run.pump();
    }
    clerk.send("5\n");
    EXPECT_TRUE(clerk.finish(support::deadline_after(limit)).exited_with(0));

    // The sessions typed ahead run to their end.
    const support::clock::time_point deadline = support::deadline_after(limit);
    std::vector<typed_session> done;
    for (std::size_t s = 0; s < run.sessions().size(); ++s) {
        support::child_process& session = *run.sessions()[s];
        const support::exit_status end = session.finish(deadline);
        EXPECT_TRUE(end.exited_with(0)) << "session " << s + 1 << ": " << end.describe();
        EXPECT_EQ(session.errors(), "");
        done.push_back(read_typed_session(session.output(), inputs[s]));
        // The checks below judge each confirmation by the action it belongs to, which holds only
        // if the script went as typed.
        EXPECT_EQ(done.back().actions, scripts[s]) << "session " << s + 1 << " went otherwise";
    }

    const std::vector<customer_rec> customers = support::customers_in(folder.contents("cust.txt"));
    const std::vector<bill_rec> bills = support::bills_in(folder.contents("bill1.txt"));
    std::map<std::int32_t, customer_rec> customer_at;
    for (const customer_rec& c : customers) customer_at[c.id] = c;
    std::map<std::int32_t, bill_rec> bill_at;
    for (const bill_rec& b : bills) bill_at[b.id] = b;

    // Nothing confirmed is lost; a confirmed deletion stays.
    std::set<std::int32_t> deleted;
    // Collected first and checked after the loop: a bill confirmed by one session may be deleted
    // by another whose output is read later.
    std::vector<std::int32_t> confirmed_bills;
    for (const typed_session& t : done) {
        for (const said& one : t.sayings()) {
            for (std::int64_t n : support::numbers_after(one.text, texts::customer_number_is))
                EXPECT_EQ(customer_at.count(static_cast<std::int32_t>(n)), 1u) << "customer " << n;
            for (std::int64_t n : support::numbers_after(one.text, texts::bill_number_is))
                confirmed_bills.push_back(static_cast<std::int32_t>(n));
            if (one.act->kind == action::delete_bill &&
                support::contains(one.text, texts::deleted_end))
                deleted.insert(one.act->bill);
            EXPECT_FALSE(support::contains(one.text, "Bill not generated")) << one.text;
        }
    }
    for (const timed_bill& t : timed) confirmed_bills.push_back(t.number);
    for (std::int32_t b : confirmed_bills) {
        EXPECT_EQ(bill_at.count(b), deleted.count(b) != 0 ? 0u : 1u) << "bill " << b;
    }

    for (int c = 1; c <= billed_customers; ++c) {
        // A missing customer shows up here too: the lookup then creates an empty record, whose
        // name cannot match.
        EXPECT_EQ(customer_at[c].name, history[c].name);
        EXPECT_EQ(customer_at[c].price, history[c].price);
    }
    for (int c : removed) EXPECT_EQ(customer_at.count(c), 0u) << "customer " << c;
    for (const bill_rec& b : bills) {
        if (b.cid > billed_customers) {
            ADD_FAILURE() << "bill " << b.id << " is for customer " << b.cid;
            // Skips the lookups below, which would add an empty history for this customer.
            continue;
        }
        // Every rename renames the bills stored, and every bill stored after
        // it takes the name from the record.
        EXPECT_EQ(b.name, history[b.cid].name) << "bill " << b.id;
        // A bill made during the run may have caught any version of the price, depending on
        // timing, so membership is all that can be asked. The timed bills are held to one exact
        // price further down.
        EXPECT_EQ(history[b.cid].prices.count(bits(b.price)), 1u)
            << "bill " << b.id << " has a price customer " << b.cid << " never had: " << b.price;
    }
    for (const timed_bill& t : timed) {
        // A session's random deletion may have hit this number. Whether the bill may be absent was
        // settled above with the other confirmed bills.
        if (bill_at.count(t.number) == 0) continue;
        EXPECT_EQ(bill_at[t.number].price, t.price) << "bill " << t.number;
    }
    // Nine stops less three removals leave six timed bills. The lower bound makes sure the price
    // check above had bills to look at.
    EXPECT_GE(timed.size(), 4u);
    EXPECT_FALSE(removed.empty());
    for (const char* transient : support::transient_files) {
        EXPECT_FALSE(folder.exists(transient)) << transient;
    }

    support::launch_options check{.argv = {TESSARIN_REPORT, "check"}, .folder = folder.path()};
    check.whole_input = "";
    // Runs last, with every session ended, so the check reads files that nothing is changing.
    const support::run_result sound = support::run(check, "", limit);
    EXPECT_TRUE(sound.clean_exit()) << sound.output << sound.errors;
}

}  // namespace
