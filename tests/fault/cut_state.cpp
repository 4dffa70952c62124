/*
 * Judges the files found after a killed run by comparing them with the scenario's files before and
 * after a good run. check_after_cut first makes sure that the run really was cut, then asks the
 * output whether the program had confirmed the change. That answer decides how strict the record
 * check is: either state will do without a confirmation, only the new one with it. The counter and
 * the remaining files follow, and the first failure is the one reported.
 */
#include "cut_state.hpp"

#include <signal.h>

#include <optional>
#include <set>

#include "outcome.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

using support::file_entry;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// A missing file becomes nullopt, so that == and != compare missing with present files without a
// special case.
std::optional<file_entry> find(const file_map& files, const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

std::string show(const std::optional<file_entry>& entry) {
    return entry ? support::describe(*entry) : "(missing)";
}

std::string show(const std::optional<std::string>& bytes) {
    return bytes ? support::quoted(*bytes) : "(missing)";
}

// The whole records of a plain file's bytes; nothing for a missing file.
std::optional<std::string> whole_records(const file_map& files, const std::string& name,
                                         std::size_t size) {
    std::optional<file_entry> entry = find(files, name);
    if (!entry) return std::nullopt;
    // The integer division drops a partial record at the end: with a size of 40, 100 bytes give
    // 100 / 40 * 40 = 80. A file shorter than one record gives an empty string, which is not the
    // same as a missing file.
    return entry->bytes.substr(0, entry->bytes.size() / size * size);
}

// A registration or a bill appends one record: the whole records are the
// old ones, or the old ones and the new record once it is flushed.
AssertionResult check_appended(const scenario& sc, bool confirmed, const file_map& files) {
    // The size must fit the record file of the scenario, or the rounding would cut in the middle
    // of a record.
    const std::size_t size =
        sc.what == action::add_customer ? support::customer_size : support::bill_size;
    const std::optional<std::string> now = whole_records(files, sc.record_file, size);
    const std::optional<std::string> old = whole_records(sc.before, sc.record_file, size);
    const std::optional<std::string> added = whole_records(sc.after, sc.record_file, size);
    // Once confirmed, the old records are no longer good enough. A partial record after the new
    // one would still pass, as only whole records are compared.
    if (confirmed && now != added) {
        return AssertionFailure() << "the program confirmed the record, but the whole records of "
                                  << sc.record_file << " are " << show(now) << " instead of "
                                  << show(added);
    }
    // A file created by the run may be gone, or still empty.
    const bool as_before = now == old || (!old && now == std::string());
    if (!as_before && now != added) {
        return AssertionFailure() << "the whole records of " << sc.record_file << " are "
                                  << show(now) << ", neither the old " << show(old)
                                  << " nor the new " << show(added);
    }
    return AssertionSuccess();
}

// A deletion replaces the bill file whole: it is the old one or the new one.
AssertionResult check_replaced(const scenario& sc, bool confirmed, const file_map& files) {
    const std::optional<file_entry> now = find(files, sc.record_file);
    const std::optional<file_entry> old = find(sc.before, sc.record_file);
    const std::optional<file_entry> replaced = find(sc.after, sc.record_file);
    // Whole entries are compared here, not whole records, so a partly written bill file fails with
    // or without a confirmation.
    if (confirmed && now != replaced) {
        return AssertionFailure() << "the program said what the deletion did, but "
                                  << sc.record_file << " is " << show(now) << " instead of "
                                  << show(replaced);
    }
    if (now != old && now != replaced) {
        return AssertionFailure() << sc.record_file << " is " << show(now) << ", neither the old "
                                  << show(old) << " nor the new " << show(replaced);
    }
    return AssertionSuccess();
}

// The confirmation plays no part here: the new number may stand beside the old records, as a
// number can be used up without its record. With a number of 5, the old entry and "5" pass; with a
// number of 0 only the old entry does.
AssertionResult check_counter(const scenario& sc, const file_map& files) {
    if (sc.counter_file.empty()) return AssertionSuccess();
    const std::optional<file_entry> now = find(files, sc.counter_file);
    const std::optional<file_entry> old = find(sc.before, sc.counter_file);
    if (now == old) return AssertionSuccess();
    if (sc.number != 0 && now == file_entry(std::to_string(sc.number))) return AssertionSuccess();
    return AssertionFailure() << sc.counter_file << " is " << show(now) << ", neither the old "
                              << show(old) << " nor the new \"" << sc.number << "\"";
}

AssertionResult check_untouched(const scenario& sc, const file_map& files) {
    // Names from both sides are needed: those before the run reveal a lost file, those after it a
    // file that should not have appeared.
    std::set<std::string> names;
    for (const auto& entry : sc.before) names.insert(entry.first);
    for (const auto& entry : files) names.insert(entry.first);
    for (const std::string& name : names) {
        // The record and counter files have their own checks, and transient files may be left over
        // by a cut.
        if (name == sc.record_file || name == sc.counter_file || is_transient(name)) continue;
        if (find(files, name) != find(sc.before, name)) {
            return AssertionFailure() << name << " is " << show(find(files, name)) << ", was "
                                      << show(find(sc.before, name));
        }
    }
    return AssertionSuccess();
}

}  // namespace

AssertionResult check_after_cut(const scenario& sc, const support::run_result& cut,
                                const file_map& files) {
    // A run that ended by itself, or complained, was not a clean cut, and its files would prove
    // nothing about one.
    if (!cut.status.ended_by(SIGKILL) || !cut.errors.empty()) {
        return AssertionFailure() << "the cut should end the program with SIGKILL; it "
                                  << cut.describe_end() << "; standard error:\n"
                                  << cut.errors;
    }
    // Asked ahead of the record check so that a lost bill file is reported in plain words,
    // whichever file the scenario changes. A scenario that starts without the file is exempt.
    if (sc.before.count("bill1.txt") != 0 && files.count("bill1.txt") == 0) {
        return AssertionFailure() << "bill1.txt is gone";
    }
    const bool confirmed = says_done(cut.output);
    AssertionResult records = sc.what == action::delete_bill ? check_replaced(sc, confirmed, files)
                                                             : check_appended(sc, confirmed, files);
    if (!records) return records;
    if (AssertionResult r = check_counter(sc, files); !r) return r;
    return check_untouched(sc, files);
}

}  // namespace fault
