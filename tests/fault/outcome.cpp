/*
 * Judges one run of the program in which a file system call was made to fail, or the program was
 * killed at it, by comparing what the program said with what its files hold. First
 * expected_outcome turns the call, its fault kind and the list of calls of an undisturbed run into
 * an expectation; check_outcome then sends the run to the check for that expectation. A second
 * stage types a fixed set of good actions into the folder the fault left, and check_follow_up
 * works out, byte for byte, what that run must leave. The checks share no state: each takes the
 * scenario, whose before and after file maps stand for the action not done and done.
 */
#include "outcome.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

using support::contains;
using support::file_entry;
using support::quoted;

// Kept as a std::string so that it can be joined to a scenario's confirmation with +.
const std::string not_durable_text(texts::not_durable);

// Returns a copy, and keeps a missing file (nullopt) apart from an empty one, a difference
// check_old_state relies on.
std::optional<file_entry> find(const file_map& files, const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

// The bytes of a plain file; empty for a missing one.
std::string bytes_of(const file_map& files, const std::string& name) {
    // Missing and empty look alike here, which suits the record readers: either way there are no
    // records.
    std::optional<file_entry> entry = find(files, name);
    return entry ? entry->bytes : std::string();
}

std::string show(const std::optional<file_entry>& entry) {
    return entry ? support::describe(*entry) : "(missing)";
}

// The union of both maps, so a file that vanished and a file that newly appeared are each looked
// at.
std::set<std::string> names_in(const file_map& a, const file_map& b) {
    std::set<std::string> names;
    for (const auto& entry : a) names.insert(entry.first);
    for (const auto& entry : b) names.insert(entry.first);
    return names;
}

// Bills are the records behind both generate_bill and delete_bill, so only a registration uses the
// customer size.
std::size_t record_size(const scenario& sc) {
    return sc.what == action::add_customer ? support::customer_size : support::bill_size;
}

// The integer division drops a torn tail: with records of 40 bytes, 100 bytes give 100 / 40 * 40 =
// 80. Bytes that are already whole come back unchanged.
std::string whole(const std::string& bytes, std::size_t size) {
    return bytes.substr(0, bytes.size() / size * size);
}

}  // namespace

// One of these texts is enough, so output cut short by a kill still counts once the answer has
// begun. The refusals for an unknown customer or bill count too: they are complete answers, not
// failures.
bool says_done(const std::string& output) {
    for (std::string_view text :
         {texts::added_done, texts::customer_number_is, texts::generated_done,
          texts::bill_number_is, texts::deleted_end, texts::no_customer, texts::no_such_bill}) {
        if (contains(output, text)) return true;
    }
    return false;
}

namespace {

// For the good run after a fault, where nothing may go wrong; runs with a fault in them go through
// piped_end instead.
AssertionResult clean_end(const support::run_result& run) {
    if (!run.clean_exit()) {
        return AssertionFailure() << "the program " << run.describe_end() << "; standard error:\n"
                                  << run.errors;
    }
    if (!run.errors.empty())
        return AssertionFailure() << "it wrote to standard error:\n" << run.errors;
    return AssertionSuccess();
}

// The question an action asks last.
std::string_view last_question(const scenario& sc) {
    // There is no default, so a compiler that warns about unhandled enumerators can point here
    // when an action is added.
    switch (sc.what) {
        case action::add_customer:
            return texts::price_prompt;
        case action::generate_bill:
            return texts::units_prompt;
        case action::delete_bill:
            return texts::delete_prompt;
    }
    return {};
}

// The expected exit status is not fixed: it is derived from the output and the action's last
// question, since input from a pipe can run out at different points. Standard error must stay
// empty even when the action itself failed.
AssertionResult piped_end(const scenario& sc, const support::run_result& run) {
    const int status = support::piped_action_status(run.output, last_question(sc));
    if (!run.status.exited_with(status)) {
        return AssertionFailure() << "the program " << run.describe_end() << ", expected exit "
                                  << status << "; standard error:\n"
                                  << run.errors;
    }
    if (!run.errors.empty())
        return AssertionFailure() << "it wrote to standard error:\n" << run.errors;
    return AssertionSuccess();
}

// Compares whole maps, so an extra or a missing file fails just as changed contents do.
AssertionResult files_equal(const file_map& expected, const file_map& got) {
    if (expected == got) return AssertionSuccess();
    return AssertionFailure() << "the files differ from those of a successful run;\n  expected:"
                              << support::describe(expected)
                              << "\n  found:" << support::describe(got);
}

AssertionResult check_done(const scenario& sc, const support::run_result& run,
                           const file_map& files) {
    if (!contains(run.output, sc.confirmation)) {
        return AssertionFailure() << "the confirmation " << quoted(sc.confirmation)
                                  << " is missing";
    }
    // A confirmation may itself contain the error mark, so the counts are compared instead of
    // asking for zero. If the confirmation holds one mark, the output must hold exactly one; a
    // second would be an error reported beside a success.
    std::size_t errors = support::count(run.output, texts::error_mark);
    if (errors != support::count(sc.confirmation, texts::error_mark)) {
        return AssertionFailure() << "a confirmed action also wrote an error text";
    }
    return files_equal(sc.after, files);
}

AssertionResult check_not_durable(const scenario& sc, const support::run_result& run,
                                  const file_map& files) {
    // The two texts are searched for as one string, so the warning must follow the deletion's
    // confirmation directly. The files must still be those of a finished deletion, as only
    // durability is in doubt.
    if (!contains(run.output, sc.confirmation + not_durable_text)) {
        return AssertionFailure() << "expected the deletion's texts " << quoted(sc.confirmation)
                                  << " followed by " << quoted(not_durable_text);
    }
    return files_equal(sc.after, files);
}

// The files after an action that was not done, or was killed part way.
AssertionResult check_old_state(const scenario& sc, const file_map& files, bool crashed) {
    // Each file is judged by itself, so after a kill some files may already be new while others
    // are still old. The branches run from the most specific rule to the strictest: a file no rule
    // names must be unchanged.
    for (const std::string& name : names_in(sc.before, files)) {
        std::optional<file_entry> was = find(sc.before, name);
        std::optional<file_entry> now = find(files, name);
        std::optional<file_entry> done = find(sc.after, name);
        bool ok;
        if (crashed && now == done) {
            ok = true;  // the new state reached the disk before the kill
        } else if (name == sc.record_file && sc.what == action::delete_bill) {
            ok = now == was;  // the old bill file, byte for byte
        } else if (name == sc.record_file) {
            // The same whole records; a torn tail may have been cut off,
            // and a missing file may now exist empty.
            std::size_t size = record_size(sc);
            // With records of 40 bytes and an old file of 100, the new one may have 80 to 100
            // bytes if its first 80 match. It may not grow, since that would mean part of a new
            // record was left behind. A file that was there must still be there.
            ok = was ? now && now->bytes.size() <= was->bytes.size() &&
                           whole(now->bytes, size) == whole(was->bytes, size)
                     : !now || now->bytes.empty();
        } else if (name == sc.counter_file) {
            // The number may have been issued and left unused, never reissued.
            ok = now == was || (sc.number != 0 && now == file_entry(std::to_string(sc.number)));
        } else if (is_transient(name)) {
            // Only a kill excuses a leftover transient file; a run that ended by itself must have
            // removed what it made, though one that was there before may remain untouched.
            ok = crashed || !now || now == was;
        } else {
            ok = now == was;
        }
        if (!ok) {
            return AssertionFailure() << name << " is " << show(now) << ", was " << show(was)
                                      << (crashed ? " (killed)" : " (action not done)");
        }
    }
    return AssertionSuccess();
}

AssertionResult check_not_done(const scenario& sc, const support::run_result& run,
                               const file_map& files) {
    // Both lies are caught: claiming success after a failure, and failing without a word. A
    // refusal to start counts as an error text of its own.
    if (says_done(run.output)) {
        return AssertionFailure() << "the action failed, yet the program said it was done";
    }
    if (!contains(run.output, texts::error_mark) && !contains(run.output, texts::cannot_start)) {
        return AssertionFailure() << "the action was not done and no error text said so";
    }
    return check_old_state(sc, files, false);
}

AssertionResult check_crashed(const scenario& sc, const support::run_result& run,
                              const file_map& files) {
    // Checked first, because a run that finished before the kill would otherwise pass without the
    // fault having been exercised.
    if (!run.status.ended_by(SIGKILL)) {
        return AssertionFailure() << "expected the kill to end the program; it "
                                  << run.describe_end();
    }
    // Whatever it managed to say must be true of the files.
    if (says_done(run.output)) return files_equal(sc.after, files);
    return check_old_state(sc, files, true);
}

template <class Rec>
std::int32_t highest_id(const std::vector<Rec>& recs) {
    // Starts at 0, so an empty list gives 0 and the first number issued is 1.
    std::int32_t top = 0;
    for (const Rec& r : recs) top = std::max(top, r.id);
    return top;
}

// The number the next good run must issue: one more than the larger of the
// counter and the last whole record's number, or than the highest record
// when the counter is missing or damaged.
template <class Rec>
std::int32_t next_number(const file_map& files, const std::string& counter,
                         const std::vector<Rec>& recs) {
    // With a counter of 7 and a last record numbered 9 the result is 10; with no readable counter
    // and records 3, 8, 5 it is 9. The last record stands for the file only while the counter can
    // be read.
    std::optional<file_entry> text = find(files, counter);
    std::optional<std::int32_t> last = text ? support::counter_in(text->bytes) : std::nullopt;
    if (!last) return highest_id(recs) + 1;
    return std::max(*last, recs.empty() ? 0 : recs.back().id) + 1;
}

// Every number that is already out: in a counter, on a record, or told.
std::int64_t highest_seen(const std::vector<const file_map*>& states, const std::string& counter,
                          const std::string& records, bool customers, const std::string& said) {
    // Takes the highest record in every state, not just the last one, so it serves as a check on
    // next_number that does not share its shortcut.
    std::int64_t top = 0;
    for (const file_map* files : states) {
        if (auto text = find(*files, counter)) {
            if (auto value = support::counter_in(text->bytes))
                top = std::max<std::int64_t>(top, *value);
        }
        std::string bytes = bytes_of(*files, records);
        top = std::max<std::int64_t>(top, customers ? highest_id(support::customers_in(bytes))
                                                    : highest_id(support::bills_in(bytes)));
    }
    // A number the program told the user is out even if the fault kept it from reaching any file.
    for (std::int64_t n : support::numbers_after(
             said, customers ? texts::customer_number_is : texts::bill_number_is)) {
        top = std::max(top, n);
    }
    return top;
}

// Locks and unlocks of the folder alternate: every second flock lets go.
bool is_unlock(const std::vector<seam_call>& calls, const seam_call& call) {
    // The count includes the call itself: with flocks at calls 3, 10, 15 and 20, call 10 counts 2
    // and is an unlock, call 15 counts 3 and is a lock. Both arguments must use the same call
    // numbering.
    if (call.op != "flock") return false;
    auto flocks = std::count_if(calls.begin(), calls.end(), [&](const seam_call& c) {
        return c.op == "flock" && c.index <= call.index;
    });
    return flocks % 2 == 0;
}

}  // namespace

const char* name_of(expect e) {
    switch (e) {
        case expect::done:
            return "done";
        case expect::not_done:
            return "not done";
        case expect::done_or_not:
            return "done or not done";
        case expect::not_durable:
            return "done, not durable";
        case expect::not_durable_or_done:
            return "done, maybe not durable";
        case expect::crashed:
            return "killed";
    }
    return "?";
}

expect expected_outcome(const scenario& sc, const std::vector<seam_call>& plain_calls,
                        const seam_call& call, const std::string& kind) {
    // The first rule that matches decides, so the order matters: the fault kind comes before the
    // call, and the unlock before the deletion's rules, which would otherwise also claim an unlock
    // after the rename.
    if (kind == "short" || kind == "eintr") return expect::done;  // retried, so no harm
    if (kind == "kill-after") return expect::crashed;
    // A look that fails (are the settings' folders trusted, is a standard
    // stream a file of the register, which group a new file gets) refuses
    // the start or leaves the program as it would be: either way what it
    // says matches what it stored.
    if (is_look(call)) return expect::done_or_not;
    // The files are durable before the lock goes; closing the folder lets
    // it go whatever the unlock said.
    if (is_unlock(plain_calls, call)) return expect::done;
    if (sc.what == action::delete_bill) {
        // The rename is the point where a deletion takes effect. The space after the name keeps
        // longer names that begin the same way, such as temp.txt.new, from matching.
        auto rename = std::find_if(plain_calls.begin(), plain_calls.end(), [](const seam_call& c) {
            return c.op == "rename" && c.path.starts_with("temp.txt ");
        });
        // Strictly greater: if the rename itself fails, the old bill file is still in place and
        // the rules below apply.
        if (rename != plain_calls.end() && call.index > rename->index) {
            // The new bill file is in place; only its durability is in doubt.
            if (call.path != ".") return expect::done;
            // A failed close of the folder may or may not lead to the warning, so both answers are
            // accepted; other failed calls on it must produce the warning.
            return call.op == "close" ? expect::not_durable_or_done : expect::not_durable;
        }
    }
    // A failed close after a successful flush loses nothing.
    if (call.op == "close") return expect::done_or_not;
    // Any other failure has to stop the action before it takes effect.
    return expect::not_done;
}

AssertionResult check_outcome(expect e, const scenario& sc, const support::run_result& run,
                              const file_map& files) {
    // A killed program has no exit status of its own to compare; check_crashed looks for the
    // signal instead.
    if (e != expect::crashed) {
        if (AssertionResult r = piped_end(sc, run); !r) return r;
    }
    switch (e) {
        case expect::done:
            return check_done(sc, run, files);
        case expect::not_done:
            return check_not_done(sc, run, files);
        case expect::done_or_not:
            // The program's own words pick the check, so either result passes, but only if the
            // files agree with it.
            return says_done(run.output) ? check_done(sc, run, files)
                                         : check_not_done(sc, run, files);
        case expect::not_durable:
            return check_not_durable(sc, run, files);
        case expect::not_durable_or_done:
            return contains(run.output, not_durable_text) ? check_not_durable(sc, run, files)
                                                          : check_done(sc, run, files);
        case expect::crashed:
            return check_crashed(sc, run, files);
    }
    return AssertionFailure() << "unknown expectation";
}

std::string follow_up_keys(const scenario& sc, const file_map& files) {
    // The keys are all prepared before the run, so the number the new customer will get must be
    // predicted from the files. With a counter of 4 and no customer records it is 5, and the bill
    // is then asked for customer 5 with 9 units.
    std::int32_t customer =
        next_number(files, "cus.txt", support::customers_in(bytes_of(files, "cust.txt")));
    std::string keys = "1\nNext Up\n1.5\n2\n" + std::to_string(customer) + "\n9\n";
    // After a deletion scenario the good run deletes as well, so that a temp.txt left by the fault
    // is dealt with. No bill 9999 may exist, as check_follow_up expects all old bills to remain.
    if (sc.what == action::delete_bill) keys += "4\n9999\n";
    return keys;
}

// Here before_fault is the folder ahead of the faulty run and before is what the good run started
// from; the latter must be the same files follow_up_keys was given, or the predicted customer
// numbers differ.
AssertionResult check_follow_up(const scenario& sc, const file_map& before_fault,
                                const std::string& fault_output, const file_map& before,
                                const support::run_result& run, const file_map& after) {
    if (AssertionResult r = clean_end(run); !r) return r << " (in the good run after the fault)";
    const std::string old_customers = bytes_of(before, "cust.txt");
    const std::string old_bills = bytes_of(before, "bill1.txt");
    const std::int32_t customer =
        next_number(before, "cus.txt", support::customers_in(old_customers));
    const std::int32_t bill = next_number(before, "bi.txt", support::bills_in(old_bills));

    // Both states are searched, since the fault may have cost a counter or record that showed a
    // number in use.
    const std::int64_t seen_customer =
        highest_seen({&before_fault, &before}, "cus.txt", "cust.txt", true, fault_output);
    const std::int64_t seen_bill =
        highest_seen({&before_fault, &before}, "bi.txt", "bill1.txt", false, fault_output);
    // Equality fails too: if customer 5 was already told to someone, the next must be at least 6.
    if (customer <= seen_customer || bill <= seen_bill) {
        return AssertionFailure() << "the next numbers would be customer " << customer
                                  << " and bill " << bill << ", but customer " << seen_customer
                                  << " and bill " << seen_bill << " are already out";
    }
    const std::string said_customer =
        std::string(texts::customer_number_is) + std::to_string(customer);
    const std::string said_bill = std::string(texts::bill_number_is) + std::to_string(bill);
    if (!support::contains(run.output, said_customer) ||
        !support::contains(run.output, said_bill)) {
        return AssertionFailure() << "the good run after the fault did not say "
                                  << quoted(said_customer) << " and " << quoted(said_bill)
                                  << "; it said:\n"
                                  << run.output;
    }

    // Starts from the files as the good run found them, so anything not edited below must come
    // through unchanged.
    file_map expected = before;
    // A torn tail is cut before the new record is added; appending straight after it would put the
    // record off its boundary.
    expected["cust.txt"] = whole(old_customers, support::customer_size) +
                           support::encode(support::customer_rec{"Next Up", customer, 1.5f});
    expected["cus.txt"] = std::to_string(customer);
    // The values repeat what follow_up_keys types: the name, the price of 1.5 and the 9 units have
    // to be changed in both places together.
    expected["bill1.txt"] = whole(old_bills, support::bill_size) +
                            support::encode(support::bill_rec{bill, customer, "Next Up", 1.5f, 9});
    expected["bi.txt"] = std::to_string(bill);
    // A transient file left by the kill goes with the next run that makes
    // one of its own; temp.txt only with a deletion.
    expected.erase("cus.txt.new");
    expected.erase("bi.txt.new");
    // Matches the extra deletion in follow_up_keys; in other scenarios a leftover temp.txt is
    // expected to stay.
    if (sc.what == action::delete_bill) expected.erase("temp.txt");
    if (AssertionResult r = files_equal(expected, after); !r) return r << " (after the good run)";
    return AssertionSuccess();
}

}  // namespace fault
