/*
 * Builds a table of tessarin-edit runs to be disturbed by faults, and judges what such a run
 * leaves behind. The checks measure the folder against two references, the files before the run
 * and those of an undisturbed good run, so that good run has to be made first. The mark file ties
 * the two record files together: while a whole mark is there, cust.txt and bill1.txt may be at
 * different stages, otherwise they must agree. A refused run must also describe its state
 * truthfully on standard error, and running the command again must arrive at the good run's files.
 */
#include "edit_cases.hpp"

#include <set>

#include "support/output_text.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

using support::bill_rec;
using support::customer_rec;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Customer 2 has bills 1 and 3, customer 1 has bill 2 and customer 3 has none. Correcting customer
// 2 with its bills therefore touches two records that are not neighbours, while removing customer
// 3 concerns no bill.
file_map edit_register() {
    return {{"cust.txt", support::encode_all<customer_rec>(
                             {{"Ann Lee", 1, 2.5f}, {"Jon Smth", 2, 7.25f}, {"Cy Dee", 3, 0.5f}})},
            {"cus.txt", "3"},
            {"bill1.txt", support::encode_all<bill_rec>({{1, 2, "Jon Smth", 7.25f, 120},
                                                         {2, 1, "Ann Lee", 2.5f, 100},
                                                         {3, 2, "Jon Smth", 7.25f, 80}})},
            {"bi.txt", "3"}};
}

// The last three texts are compared literally. again is the command the program must tell the user
// to repeat, and mark is the full content of the mark file, empty when the edit should leave none.
// refused_once_done is the whole error text accepted when a finished edit is repeated; empty means
// that the repeat has to succeed.
edit_case correction(std::string name, std::vector<std::string> args, file_map before,
                     std::string again, std::string mark, std::string refused_once_done = "") {
    return {{std::move(name), TESSARIN_EDIT_FAULTY, std::move(args), "", std::move(before), ""},
            std::move(again),
            std::move(mark),
            std::move(refused_once_done)};
}

std::vector<edit_case> make_all() {
    file_map uncounted = edit_register();
    uncounted.erase("cus.txt");
    // Customer 2 lost from cust.txt, its bills still there.
    file_map lost = edit_register();
    lost["cust.txt"] =
        support::encode_all<customer_rec>({{"Ann Lee", 1, 2.5f}, {"Cy Dee", 3, 0.5f}});
    // The expected command is in the program's own form, not as typed: the arguments 2 8.5 --bills
    // come back as "--bills 2 8.5". A name with a space has single quotes in the command but
    // double quotes in the mark.
    return {
        correction("RenameWithBills", {"rename", "2", "Jon Smith"}, edit_register(),
                   "tessarin-edit rename 2 'Jon Smith'", "rename 2 \"Jon Smith\"\n"),
        correction("RepriceWithBills", {"reprice", "2", "8.5", "--bills"}, edit_register(),
                   "tessarin-edit reprice --bills 2 8.5", "reprice 2 8.5\n"),
        correction("RepriceCustomerOnly", {"reprice", "1", "3.75"}, edit_register(),
                   "tessarin-edit reprice 1 3.75", ""),
        // The counter is missing, so the removal writes it first.
        correction("RemoveWithoutCounter", {"remove", "3"}, uncounted, "tessarin-edit remove 3", "",
                   "tessarin-edit: customer 3: no such customer in cust.txt; nothing changed\n"),
        correction("RestoreLostCustomer", {"restore", "2"}, lost, "tessarin-edit restore 2", "",
                   "tessarin-edit: customer 2: is in cust.txt, so there is nothing to restore; "
                   "nothing changed\n"),
    };
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid.
const std::vector<edit_case>& all_edit_cases() {
    static const std::vector<edit_case> cases = make_all();
    return cases;
}

// What is at the mark's name: nothing, the whole mark, or only its start.
enum class mark_seen { none, whole, start, other };

// With the mark 'rename 2 "Jon Smith"\n', a file holding "rename 2" is a start, and so is an empty
// file, since every text starts with the empty one.
mark_seen seen_mark(const edit_case& c, const file_map& left) {
    const auto it = left.find(support::mark_file);
    if (it == left.end()) return mark_seen::none;
    const support::file_entry& e = it->second;
    // The test for an empty c.mark has to come first: an empty file would otherwise equal the
    // empty mark and count as whole in a case that expects none.
    if (e.what != support::file_entry::kind::regular || c.mark.empty() ||
        !c.mark.starts_with(e.bytes))
        return mark_seen::other;
    return e.bytes == c.mark ? mark_seen::whole : mark_seen::start;
}

// The loop judges each file alone; the checks after it judge cust.txt and bill1.txt as a pair.
// Both are needed, as a new cust.txt beside an old bill1.txt passes the loop.
AssertionResult check_each_old_or_new(const edit_case& c, const good_run& plain,
                                      const file_map& left, left_beside beside) {
    const file_map& before = c.run.before;
    const mark_seen mark = seen_mark(c, left);
    for (const std::string& name : names_in(before, left)) {
        if (same_entry(before, left, name) || same_entry(plain.files, left, name)) continue;
        // Leftover transient files are excused only after a cut, and only if they were not there
        // before the run.
        if (beside == left_beside::any_of_a_cut && support::is_transient(name) &&
            before.count(name) == 0)
            continue;
        // A whole mark may stay after a cut or when the run told the user to repeat the command. A
        // partial one is excused only after a cut.
        if (name == support::mark_file &&
            (mark == mark_seen::whole ||
             (mark == mark_seen::start && beside == left_beside::any_of_a_cut)) &&
            beside != left_beside::nothing)
            continue;
        return AssertionFailure() << name << " is " << show(left, name) << "; it was "
                                  << show(before, name) << " and a good run leaves "
                                  << show(plain.files, name);
    }
    auto both = [&](const file_map& files) {
        return same_entry(files, left, "cust.txt") && same_entry(files, left, "bill1.txt");
    };
    // With a whole mark any mix of old and new is acceptable, because the loop has already shown
    // each file to be one or the other.
    if (mark == mark_seen::whole) return AssertionSuccess();
    // The mark must be complete before either record file is touched, so a partial one goes only
    // with both files as they were.
    if (mark == mark_seen::start && !both(before))
        return AssertionFailure() << "the mark is not whole, yet the files changed";
    // For RenameWithBills, "Jon Smith" in cust.txt with "Jon Smth" still in the bills fails here:
    // nothing in the folder would tell that the rename is half done.
    if (mark == mark_seen::none && !both(before) && !both(plain.files)) {
        return AssertionFailure() << "no mark, yet cust.txt is " << show(left, "cust.txt")
                                  << " and bill1.txt " << show(left, "bill1.txt")
                                  << ": one changed and not the other";
    }
    return AssertionSuccess();
}

AssertionResult check_edit_refused(const edit_case& c, const good_run& plain,
                                   const support::run_result& run, const file_map& left) {
    if (!run.status.exited_with(1))
        return AssertionFailure() << "it " << run.describe_end() << ", not exit 1";
    if (!run.errors.starts_with("tessarin-edit: ") || !run.errors.ends_with("\n"))
        return AssertionFailure() << "standard error: " << support::quoted(run.errors);
    if (!run.output.empty())
        return AssertionFailure() << "it said it was done: " << support::quoted(run.output);
    // Either wording counts as advice to repeat. The newline after the command rejects one that
    // carries on with further arguments.
    const bool finish_said =
        support::contains(run.errors, "; to finish, run again: " + c.again + "\n") ||
        support::contains(run.errors, "; to make it last, run again: " + c.again + "\n");
    // The message decides what may be left: a mark is tolerated only if the user was told how to
    // finish.
    const left_beside beside = finish_said ? left_beside::whole_mark : left_beside::nothing;
    if (AssertionResult r = check_each_old_or_new(c, plain, left, beside); !r) return r;
    auto changed = [&](const char* name) { return !same_entry(c.run.before, left, name); };
    // Customers are replaced before bills, so new bills beside old customers can't come from a run
    // that kept the order.
    if (changed("bill1.txt") && !changed("cust.txt"))
        return AssertionFailure() << "the bills were replaced before the customers";
    // The counter files are left out on purpose of this test. If RemoveWithoutCounter writes
    // cus.txt and then fails with cust.txt untouched, the message must still end in "nothing
    // changed".
    if (changed("cust.txt") || changed("bill1.txt") || changed(support::mark_file)) {
        if (!finish_said) {
            return AssertionFailure() << "a change was made, yet not the command that finishes "
                                         "it: "
                                      << support::quoted(run.errors);
        }
    } else if (!run.errors.ends_with("; nothing changed\n") || finish_said) {
        return AssertionFailure() << "nothing changed, yet it did not say so: "
                                  << support::quoted(run.errors);
    }
    return AssertionSuccess();
}

// For a run that the fault should not have affected: its end, both output streams and all files
// must match the plain run exactly.
AssertionResult check_edit_same(const good_run& plain, const support::run_result& run,
                                const file_map& left) {
    if (run.describe_end() != plain.run.describe_end() || run.errors != plain.run.errors ||
        run.output != plain.run.output) {
        return AssertionFailure() << "it " << run.describe_end() << " saying "
                                  << support::quoted(run.output + run.errors)
                                  << ", not as the plain run";
    }
    if (left != plain.files) {
        return AssertionFailure() << "the files differ from a good run's:"
                                  << support::describe(left);
    }
    return AssertionSuccess();
}

// A repeated edit may find its work already done. Removing customer 3 again then exits with 1 and
// "no such customer", which is accepted only if the text matches in full.
AssertionResult check_finished(const edit_case& c, const good_run& plain,
                               const support::run_result& run, const file_map& left) {
    // Without the test for an empty text, a case that expects no refusal would accept an exit with
    // 1 and no message.
    const bool refused_as_done = !c.refused_once_done.empty() && run.status.exited_with(1) &&
                                 run.errors == c.refused_once_done;
    if (!refused_as_done && (!run.clean_exit() || !run.errors.empty())) {
        return AssertionFailure() << "run again, it " << run.describe_end() << " saying "
                                  << support::quoted(run.errors);
    }
    // This holds after a refusal too, so a leftover mark or transient file that a good run does
    // not leave fails the check.
    if (left != plain.files) {
        return AssertionFailure() << "run again, it leaves other files than a good run:"
                                  << support::describe(left);
    }
    return AssertionSuccess();
}

}  // namespace fault
