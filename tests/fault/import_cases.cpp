/*
 * Builds the import runs that the fault tests break, and judges what a broken run leaves and says.
 * Each case pairs a starting folder with the two files its run may change, its records and its
 * counter. The checks compare the folder left with both the starting one and that of a good run,
 * so the good run has to be made first. The check of a refusal goes through the check of the files
 * before it holds the message against them.
 */
#include "import_cases.hpp"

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

// Each counter agrees with its records: three customers and "3", two bills and "2". The bills
// repeat the customers' names and prices, so the folder is consistent before a run.
file_map office() {
    return {{"cust.txt", support::encode_all<customer_rec>(
                             {{"Ann Lee", 1, 2.5f}, {"Jon Smth", 2, 7.25f}, {"Cy Dee", 3, 0.5f}})},
            {"cus.txt", "3"},
            {"bill1.txt", support::encode_all<bill_rec>(
                              {{1, 2, "Jon Smth", 7.25f, 120}, {2, 1, "Ann Lee", 2.5f, 100}})},
            {"bi.txt", "2"}};
}

file_map with_sheet(file_map files, const std::string& bytes) {
    files["sheet.csv"] = bytes;
    return files;
}

// The records and counter named here are the only files check_import_left lets differ from the
// start, a cut's transient files aside.
import_case importing(std::string name, std::vector<std::string> args, file_map before,
                      std::string records, std::string counter) {
    return {{std::move(name), TESSARIN_IMPORT_FAULTY, std::move(args), "", std::move(before), ""},
            std::move(records),
            std::move(counter)};
}

// The first sheet has a byte order mark and CRLF line ends. Its literal is split after \xBF
// because the c of "customer" is a hex digit and would be read into the escape. The last sheet
// gives bill 6 before bill 3, both above the counter's 2.
std::vector<import_case> make_all() {
    return {
        importing("ReadingsIntoBills", {"bills", "sheet.csv"},
                  with_sheet(office(),
                             "\xEF\xBB\xBF"
                             "customer,units\r\n3,50\r\n1,120\r\n"),
                  "bill1.txt", "bi.txt"),
        importing("CustomersIntoANewFolder", {"--new", "customers", "sheet.csv"},
                  with_sheet({}, "name,price\nDee Ng,1.25\nEve,0.75\n"), "cust.txt", "cus.txt"),
        importing("RestoredBillsThatCross", {"bills", "sheet.csv"},
                  with_sheet(office(),
                             "bill,customer,name,price,units\n6,1,Ann Lee,2.5,5\n"
                             "3,2,Jon Smth,7.25,-4\n"),
                  "bill1.txt", "bi.txt"),
    };
}

}  // namespace

// Built at the first call, so it can be used while other files' statics are still being set up.
const std::vector<import_case>& all_import_cases() {
    static const std::vector<import_case> cases = make_all();
    return cases;
}

AssertionResult check_import_left(const import_case& c, const good_run& plain, const file_map& left,
                                  bool after_a_cut) {
    const file_map& before = c.run.before;
    for (const std::string& name : names_in(before, left)) {
        const bool changing = name == c.records || name == c.counter;
        if (same_entry(before, left, name)) continue;
        if (changing && same_entry(plain.files, left, name)) continue;
        // Excused only after a cut, and only if the name is new: a run that ends by itself has to
        // leave no transient file.
        if (after_a_cut && support::is_transient(name) && before.count(name) == 0) continue;
        return AssertionFailure() << name << " is " << show(left, name) << "; it was "
                                  << show(before, name) << " and a good run leaves "
                                  << show(plain.files, name);
    }
    // Bills 3 and 4 written with bi.txt still at 2 would let 3 be given out twice. The reverse, a
    // new counter with old records, passes, since it only skips numbers.
    if (!same_entry(before, left, c.records) && same_entry(before, left, c.counter)) {
        return AssertionFailure() << c.records << " holds the new records, yet " << c.counter
                                  << " is as it was: its numbers could be issued again";
    }
    return AssertionSuccess();
}

AssertionResult check_import_refused(const import_case& c, const good_run& plain,
                                     const support::run_result& run, const file_map& left) {
    if (!run.status.exited_with(1))
        return AssertionFailure() << "it " << run.describe_end() << ", not exit 1";
    if (!run.errors.starts_with("tessarin-import: ") || !run.errors.ends_with("\n"))
        return AssertionFailure() << "standard error: " << support::quoted(run.errors);
    if (AssertionResult r = check_import_left(c, plain, left, false); !r) return r;
    // The listing is written once the records are made: only its own
    // failure may follow them.
    if (run.errors.starts_with("tessarin-import: standard output: ")) {
        if (left != plain.files)
            return AssertionFailure() << "the listing failed before the records were made";
        return AssertionSuccess();
    }
    if (!run.output.empty())
        return AssertionFailure() << "it listed what it made: " << support::quoted(run.output);
    // Judged by the records file alone: a run that moved just the counter counts as having made
    // nothing.
    const bool made = !same_entry(c.run.before, left, c.records);
    const bool said_made = run.errors.ends_with(", but it may not survive a power cut\n");
    const bool said_nothing =
        run.errors.ends_with("; nothing made\n") || run.errors.ends_with(" are used up)\n");
    if (made ? !said_made : !said_nothing) {
        return AssertionFailure() << (made ? "the records were made" : "nothing was made")
                                  << ", yet it said " << support::quoted(run.errors);
    }
    return AssertionSuccess();
}

}  // namespace fault
