#include "programs/tessarin-report/report.hpp"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "report/check/check.hpp"
#include "report/check/quoting.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/output_target.hpp"
#include "report/register_snapshot.hpp"
#include "report/summary.hpp"

namespace report {
namespace {

constexpr int exit_done = front::exit_done;
constexpr int exit_failed = front::exit_failed;
constexpr int exit_usage = front::exit_usage;

// What every command says of a folder that holds none of the data files.
constexpr const char* no_register_text =
    "no register here (no cust.txt, bill1.txt, cus.txt or bi.txt)";

const char* command_name(command what) {
    switch (what) {
        case command::customers:
            return "customers";
        case command::bills:
            return "bills";
        case command::summary:
            return "summary";
        case command::check:
            break;
    }
    return "check";
}

files_wanted files_for(command what) {
    switch (what) {
        case command::customers:
            return files_wanted::customers;
        case command::bills:
            return files_wanted::bills;
        case command::summary:
            return files_wanted::records;
        case command::check:
            break;
    }
    return files_wanted::everything;
}

// The commands of a remedy as the user would type them here.
advice advice_for(const std::string& folder) {
    advice words;
    if (folder.empty()) return words;
    words.folder = shell_word(folder);
    words.report += " -C " + words.folder;
    words.edit += " -C " + words.folder;
    return words;
}

// What a report stopped part way leaves at its output: a file written
// whole keeps what it held; a stream has what was sent to it.
std::string left_at(const output_target& target, bool sent_any) {
    if (target.replacing()) return front::output_left(target.name(), target.file_was_there());
    return sent_any ? "the report is cut short" : front::nothing_written;
}

// A file of the register that could not be read.
int read_failed(const output_target& target, const storage::status& s, bool sent_any) {
    front::complain(s, left_at(target, sent_any));
    return exit_failed;
}

// The output that could not be written: standard output is a screen that
// is gone; a file written whole says what it holds now.
int output_failed(const output_target& target, const storage::status& s) {
    if (target.is_standard_output()) {
        front::say_lost_output(s.err);
    } else if (!target.replacing()) {
        front::complain(target.given_name(s), "");
    } else if (target.renamed()) {
        front::complain(target.given_name(s), front::not_lasting);
    } else {
        front::complain(target.given_name(s), left_at(target, false));
    }
    return exit_failed;
}

table_form form_of(const invocation& inv) {
    return {inv.output_format, inv.decimals};
}

// A listing with no row is said, so that an empty export neither passes
// unnoticed nor is taken for a failure.
void say_when_empty(const output_stream& out, std::uint64_t rows, const char* of_what) {
    if (rows == 0 && !out.failed()) front::complain(std::string("no ") + of_what + " matches");
}

// The rows are right even when some bills are in none, or some totals in
// no sum, but the sums are then not all the bills': said, with status 1.
int summarize(const invocation& inv, register_snapshot& snapshot, output_stream& out,
              storage::status& failed) {
    summary_result result;
    failed = write_summary(snapshot.customers, snapshot.bills, inv.summary.range, form_of(inv), out,
                           result);
    if (!failed.ok()) return exit_failed;
    const bool no_bill = inv.summary.range.given() && result.bills_in_range == 0;
    say_when_empty(out, result.rows, no_bill ? "bill" : "customer");
    const std::string file = std::string(snapshot.bills.path) + ": ";
    const auto say = [&file](auto count, const char* which, const char* where) {
        if (count == 0) return;
        front::complain(file + std::to_string(count) + (count == 1 ? " bill " : " bills ") + which +
                        (count == 1 ? " is in " : " are in ") + where);
    };
    say(result.bills_without_customer, "of no customer record",
        "no row (see 'tessarin-report check')");
    say(result.totals_not_finite, "whose total is not finite",
        "no sum (see 'tessarin-report check')");
    say(result.totals_too_large, "whose total is too large to add exactly", "no sum");
    const bool all_summed = result.bills_without_customer == 0 && result.totals_not_finite == 0 &&
                            result.totals_too_large == 0;
    return all_summed ? exit_done : exit_failed;
}

// Writes the report; the exit status it earns. A file that could not be
// read, so that the report is not whole, is in failed.
int produce(const invocation& inv, register_snapshot& snapshot, output_stream& out,
            storage::status& failed) {
    listing_result listed;
    const char* of_what = "customer";
    switch (inv.what) {
        case command::customers:
            failed = list_customers(snapshot.customers, inv.customers, form_of(inv), out, listed);
            break;
        case command::bills:
            failed = list_bills(snapshot.bills, inv.bills, form_of(inv), out, listed);
            of_what = "bill";
            break;
        case command::summary:
            return summarize(inv, snapshot, out, failed);
        case command::check: {
            const check_result result =
                check_register(snapshot, inv.output_format, advice_for(inv.folder), out);
            return result.findings > 0 || result.incomplete ? exit_failed : exit_done;
        }
    }
    if (!failed.ok()) return exit_failed;
    say_when_empty(out, listed.rows, of_what);
    return exit_done;
}

storage::status open_target(const invocation& inv, const register_paths& paths,
                            output_target& target) {
    if (inv.output_file && *inv.output_file != "-")
        return target.open_file(*inv.output_file, paths);
    return target.open_standard_output();
}

int report_on(const invocation& inv, const register_paths& paths, output_target& target) {
    register_snapshot snapshot;
    if (storage::status s = take_snapshot(paths, files_for(inv.what), snapshot); !s.ok()) {
        return read_failed(target, s, false);
    }
    // A folder without any of the files is the wrong folder, or an office
    // before its first customer: nothing to list, nothing known sound.
    if (!snapshot.any_data_file) {
        front::complain(std::string(paths.folder()) + ": " + no_register_text);
        return exit_failed;
    }
    output_stream out(target.file());
    storage::status unread = storage::status::success();
    const int status = produce(inv, snapshot, out, unread);
    if (storage::status s = out.finish(); !s.ok()) return output_failed(target, s);
    // A report cut short by a file that could not be read does not replace
    // an earlier one.
    if (!unread.ok()) return read_failed(target, unread, out.sent_any());
    if (storage::status s = target.commit(); !s.ok()) return output_failed(target, s);
    return status;
}

int run_unguarded(const invocation& inv) {
    const register_paths paths(inv.folder);
    output_target target;
    if (storage::status s = open_target(inv, paths, target); !s.ok()) {
        if (s.is(storage::error_kind::register_file)) {
            front::complain(s, "");
            return exit_usage;
        }
        if (target.is_standard_output()) return output_failed(target, s);
        front::complain(target.given_name(s), left_at(target, false));
        return exit_failed;
    }
    return report_on(inv, paths, target);
}

}  // namespace

int answer(const std::string& text) {
    output_target target;
    if (storage::status s = target.open_standard_output(); !s.ok()) {
        return output_failed(target, s);
    }
    output_stream out(target.file());
    out.write(text);
    if (storage::status s = out.finish(); !s.ok()) return output_failed(target, s);
    if (storage::status s = target.commit(); !s.ok()) return output_failed(target, s);
    return exit_done;
}

int run(const invocation& inv) {
    // A table of customers for a huge, damaged file may find no memory. The
    // output file, if any, is not replaced.
    return front::with_memory_said(command_name(inv.what), [&] { return run_unguarded(inv); });
}

}  // namespace report
