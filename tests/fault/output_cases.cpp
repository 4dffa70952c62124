/*
 * Builds the starting folders and command lines for the one-job runs, launches them with a chosen
 * fault, and judges the folder they leave. The caller restores `data_` to the case's `before` map,
 * makes a plain run and takes a snapshot; that `good_run` is then the yardstick for each later run
 * of the same case. The public checks look at exit status and messages where these matter, then
 * pass to `check_files`, where three flags say whether the old target, the new target and a
 * leftover file are acceptable. `run` clears the call log when it starts, so the calls of one run
 * must be read before the next is launched.
 */
#include "output_cases.hpp"

#include <signal.h>

#include <algorithm>
#include <set>

#include "support/output_text.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

using support::bill_rec;
using support::customer_rec;
using support::file_entry;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// The parts agree with each other: each bill repeats its customer's number, name and float, and
// both counter files hold the highest number in use, 3. Keep them in step when adding a record.
// Bo's name has a comma and quotes, which a CSV export has to escape.
file_map small_register() {
    const customer_rec ann{"Ann Lee", 1, 2.5f};
    const customer_rec bo{"Bo, \"Ng\"", 2, 7.25f};
    const customer_rec cy{"Cy Dee", 3, 0.5f};
    return {{"cust.txt", support::encode_all<customer_rec>({ann, bo, cy})},
            {"cus.txt", "3"},
            {"bill1.txt", support::encode_all<bill_rec>({{1, 1, "Ann Lee", 2.5f, 120},
                                                         {2, 2, "Bo, \"Ng\"", 7.25f, 100},
                                                         {3, 1, "Ann Lee", 2.5f, 80}})},
            {"bi.txt", "3"}};
}

// A bill file of some 290 KB: more than one read takes in, so that a read
// can fail part way through it.
file_map large_register() {
    constexpr std::int32_t bills = 8000;
    file_map files = small_register();
    std::string bytes;
    for (std::int32_t n = 1; n <= bills; ++n) {
        // Every third bill is Cy's and the rest are Ann's, so 2666 of the 8000 belong to customer
        // 3; bill 6, for example, is Cy's and bill 7 is Ann's. A report filtered on customer 3
        // thus has to pick its bills from all over the file.
        const bool ann = n % 3 != 0;
        bytes += support::encode(ann ? bill_rec{n, 1, "Ann Lee", 2.5f, n % 97}
                                     : bill_rec{n, 3, "Cy Dee", 0.5f, n % 89});
    }
    files["bill1.txt"] = bytes;
    // Replaces the 3 taken over from the small register, so that the counter still equals the last
    // bill number.
    files["bi.txt"] = std::to_string(bills);
    return files;
}

// Takes the map by value, so the caller's register stays as it was; an entry already under that
// name is replaced.
file_map with(file_map files, const std::string& name, const file_entry& entry) {
    files[name] = entry;
    return files;
}

// In a case that replaces a file, the target must be the name given after `-o`, since the checks
// look it up in the snapshots. An empty `before` makes "no file" the old state, and an empty
// target means that the whole folder must stay unchanged.
std::vector<output_case> make_all() {
    const std::vector<std::string> passwd = {"-o", "new.conf", "clerk"};
    return {
        {"PasswdOverAnOldFile",
         TESSARIN_PASSWD_FAULTY,
         passwd,
         "s3cret\n",
         {{"new.conf", file_entry("user = old\n", 0640)}},
         "new.conf",
         true},
        {"PasswdToANewName", TESSARIN_PASSWD_FAULTY, passwd, "s3cret\n", {}, "new.conf", true},
        // Read before it is replaced, for its folder line.
        {"PasswdOverSettingsThatNameAFolder",
         TESSARIN_PASSWD_FAULTY,
         passwd,
         "s3cret\n",
         {{"new.conf", file_entry("user = old\nfolder = /srv/tessarin\n", 0600)}},
         "new.conf",
         true},
        {"ReportCsvOverAnOldFile",
         TESSARIN_REPORT_FAULTY,
         {"customers", "-O", "csv", "-o", "out.csv"},
         "",
         with(small_register(), "out.csv", "old export\n"),
         "out.csv"},
        {"ReportSummaryToANewName",
         TESSARIN_REPORT_FAULTY,
         {"summary", "-O", "json", "-o", "out.json"},
         "",
         small_register(),
         "out.json"},
        {"ReportBillsOfALargeRegister",
         TESSARIN_REPORT_FAULTY,
         {"bills", "--customer", "3", "--name", "y d", "-o", "bills.txt"},
         "",
         large_register(),
         "bills.txt"},
        {"ReportCheckOfALargeRegister",
         TESSARIN_REPORT_FAULTY,
         {"check"},
         "",
         large_register(),
         ""},
    };
}

// A settings file with its hash's characters blanked out.
std::string without_hash(const std::string& text) {
    // The leading newline ties the key to the start of a line, so a match inside another line's
    // text is passed over; a key on the very first line is not found either, and the text then
    // comes back unmasked.
    const std::string key = "\npassword_hash = ";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return text;
    std::string out = text;
    // One star for each character keeps the length: a hash `abc` becomes `***`, while one cut to
    // `ab` becomes `**` and no longer compares equal.
    for (std::size_t i = at + key.size(); i < out.size() && out[i] != '\n'; ++i) out[i] = '*';
    return out;
}

// Whether bytes are all of a new target as the plain run wrote it.
bool is_new(const output_case& c, const good_run& plain, const std::string& bytes) {
    // Compares bytes only, whereas an old file is compared as a whole entry by `same_entry`. If
    // the plain run left no target, nothing counts as new.
    auto it = plain.files.find(c.target);
    if (it == plain.files.end()) return false;
    if (!c.salted) return bytes == it->second.bytes;
    return without_hash(bytes) == without_hash(it->second.bytes) &&
           bytes.size() == it->second.bytes.size();
}

// For the target `new.conf` this takes in `new.conf.x` but not `new.conf` itself. Without the test
// for an empty target, every name that starts with a dot would match.
bool is_writers_own(const output_case& c, const std::string& name) {
    return !c.target.empty() && name.starts_with(c.target + ".");
}

// The target as the rules allow; every other file as it was before.
AssertionResult check_files(const output_case& c, const good_run& plain, const file_map& left,
                            bool old_allowed, bool new_allowed, bool leftover_allowed) {
    // Walks the names of both snapshots, so a file that vanished is caught as well as one that
    // appeared. A name beside the target counts as a leftover only if it was not there before;
    // otherwise it must be unchanged like the rest.
    for (const std::string& name : names_in(c.before, left)) {
        bool ok;
        if (name == c.target) {
            auto now = left.find(name);
            ok = (old_allowed && same_entry(c.before, left, name)) ||
                 (new_allowed && now != left.end() && is_new(c, plain, now->second.bytes));
        } else if (is_writers_own(c, name) && c.before.count(name) == 0) {
            ok = leftover_allowed;
        } else {
            ok = same_entry(c.before, left, name);
        }
        if (!ok) {
            return AssertionFailure()
                   << name << " is " << show(left, name) << "; it was " << show(c.before, name)
                   << " and a good run leaves " << show(plain.files, name);
        }
    }
    // The loop never meets a target that is absent both before and after, so a run that had to
    // create it would pass unnoticed without this test.
    if (new_allowed && !old_allowed && !c.target.empty() && left.count(c.target) == 0)
        return AssertionFailure() << c.target << " is missing";
    return AssertionSuccess();
}

// tessarin-report_faulty says what it says as tessarin-report.
std::string program_name(const output_case& c) {
    // `/bin/tessarin-report_faulty` gives `tessarin-report`. With no slash, `npos + 1` wraps to 0
    // and the whole name is kept; with no underscore, `substr` runs to the end.
    std::string name = c.program;
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('_'));
}

}  // namespace

std::set<std::string> names_in(const file_map& a, const file_map& b) {
    std::set<std::string> names;
    for (const auto& entry : a) names.insert(entry.first);
    for (const auto& entry : b) names.insert(entry.first);
    return names;
}

std::string show(const file_map& files, const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? "(missing)" : support::describe(it->second);
}

bool same_entry(const file_map& a, const file_map& b, const std::string& name) {
    auto in_a = a.find(name);
    auto in_b = b.find(name);
    // With one side missing there is nothing to compare: the result is true only if both lack the
    // name.
    if (in_a == a.end() || in_b == b.end()) return (in_a == a.end()) == (in_b == b.end());
    return in_a->second == in_b->second;
}

const char* name_of(outcome o) {
    switch (o) {
        case outcome::same:
            return "as plain";
        case outcome::refused:
            return "refused";
        case outcome::refused_or_same:
            return "refused or as plain";
        case outcome::killed:
            return "killed";
    }
    return "?";
}

namespace {

// Locks and unlocks of the folder alternate: every second flock lets go.
bool is_unlock(const std::vector<seam_call>& calls, const seam_call& call) {
    if (call.op != "flock") return false;
    // Counts the flocks up to and including this call. With flocks at calls 2 and 9, call 2 counts
    // one and is a lock, call 9 counts two and is an unlock.
    const auto flocks = std::count_if(calls.begin(), calls.end(), [&](const seam_call& c) {
        return c.op == "flock" && c.index <= call.index;
    });
    return flocks % 2 == 0;
}

}  // namespace

outcome expected_outcome(const std::vector<seam_call>& plain_calls, const seam_call& call,
                         const std::string& kind) {
    // The kind is tested before the operation: a kill at a `close` is still a kill, and a retried
    // call ends as plain whatever it was.
    if (kind == "short" || kind == "eintr") return outcome::same;  // retried
    if (kind == "kill-after") return outcome::killed;
    // Nothing is lost by a failed close once the bytes are flushed, or by a
    // failed unlock, as closing the folder lets go.
    if (call.op == "close" || is_unlock(plain_calls, call)) return outcome::refused_or_same;
    // A look that fails (where a link leads, whether the output or a
    // standard stream is a file of the register, whether the folder may be
    // written) refuses the run or leaves it as it would be.
    if (is_look(call)) return outcome::refused_or_same;
    return outcome::refused;
}

const std::vector<output_case>& all_output_cases() {
    static const std::vector<output_case> cases = make_all();
    return cases;
}

support::run_result output_runs::run(const output_case& c, long at, const std::string& kind) {
    // The log lies in a folder apart from `data_`, so it never shows up in the snapshots that are
    // compared. `data_` itself is not reset here; the caller restores it.
    logs_.remove("calls.log");
    support::launch_options options{
        .argv = {c.program},
        .folder = data_.path(),
        .env = {{"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                {"TESSARIN_FAULT_AT", at == 0 ? "" : std::to_string(at)},
                {"TESSARIN_FAULT_KIND", kind},
                {"TESSARIN_POWER_CUT_DISK", carried_disk_}},
        .whole_input = c.input};
    // The program's path is already first in `argv`, so the case's arguments must go after it.
    options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
    return support::run(options, "");
}

std::vector<seam_call> output_runs::calls() const {
    return read_seam_log(logs_.file("calls.log"));
}

std::string output_runs::calls_made() const {
    return logs_.read("calls.log").value_or("(none)");
}

AssertionResult check_plain(const output_case& c, const good_run& plain,
                            const std::vector<seam_call>& calls) {
    if (!plain.run.clean_exit() || !plain.run.errors.empty()) {
        return AssertionFailure() << "the plain run " << plain.run.describe_end() << ", saying "
                                  << support::quoted(plain.run.errors);
    }
    if (calls.empty()) return AssertionFailure() << "no file call went through the seam";
    if (c.target.empty()) return check_files(c, plain, plain.files, true, false, false);
    if (plain.files.count(c.target) == 0)
        return AssertionFailure() << "the plain run left no " << c.target;
    // The logged path of a rename ends with the new name after a space. Matching that space too
    // keeps a rename to `my-new.conf` from passing for one to `new.conf`.
    const bool renamed = std::any_of(calls.begin(), calls.end(), [&](const seam_call& call) {
        return call.op == "rename" && call.path.ends_with(" " + c.target);
    });
    if (!renamed) return AssertionFailure() << c.target << " was not renamed through the seam";
    // The target is compared with itself here and so passes; what this call really tests is that
    // the other files are unchanged and no leftover lies beside it.
    return check_files(c, plain, plain.files, false, true, false);
}

AssertionResult check_old_or_new(const output_case& c, const good_run& plain,
                                 const file_map& left) {
    // A killed process cannot tidy up after itself, so this is the one check that accepts a
    // leftover.
    return check_files(c, plain, left, true, true, true);
}

AssertionResult check_same(const output_case& c, const good_run& plain,
                           const support::run_result& run, const file_map& left) {
    if (run.describe_end() != plain.run.describe_end() || run.errors != plain.run.errors ||
        run.output != plain.run.output) {
        return AssertionFailure() << "it " << run.describe_end() << " saying "
                                  << support::quoted(run.errors) << ", not as the plain run";
    }
    // A run without a target must leave the old folder; one with a target must have replaced it,
    // as the old file alone would mean that the job was not done.
    return check_files(c, plain, left, c.target.empty(), !c.target.empty(), false);
}

AssertionResult check_refused(const output_case& c, const good_run& plain,
                              const support::run_result& run, const file_map& left, bool renamed) {
    if (!run.status.exited_with(1))
        return AssertionFailure() << "it " << run.describe_end() << ", not exit 1";
    const std::string said = program_name(c) + ": ";
    if (!run.errors.starts_with(said) || !run.errors.ends_with("\n")) {
        return AssertionFailure() << "standard error does not say what failed: "
                                  << support::quoted(run.errors);
    }
    // Only a run that writes to a file must keep standard output empty; one without a target may
    // have printed part of its report before the failure.
    if (!c.target.empty() && !run.output.empty())
        return AssertionFailure() << "it wrote " << support::quoted(run.output);
    // A call that breaks after the rename finds the new file already in place, so exactly one of
    // old and new is accepted, never either. A leftover is not, so a refused run must have removed
    // its own file.
    return check_files(c, plain, left, !renamed, renamed, false);
}

}  // namespace fault
