#include "programs/tessarin-report/report.hpp"

#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>

#include "report/check/check.hpp"
#include "report/check/quoting.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/output_target.hpp"
#include "report/messages.hpp"
#include "report/register_snapshot.hpp"
#include "report/summary.hpp"

namespace report {
namespace {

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

int fail(const storage::status& s) {
    complain(what_happened(s));
    return exit_trouble;
}

table_form form_of(const invocation& inv) {
    return {inv.output_format, inv.decimals};
}

// A listing with no row is said, so that an empty export neither passes
// unnoticed nor is taken for a failure.
void say_when_empty(std::uint64_t rows, const char* of_what) {
    if (rows == 0) complain(std::string("no ") + of_what + " matches");
}

// The rows are right even when some bills are in none, or some totals in
// no sum, but the sums are then not all the bills': said, with status 1.
int summarize(const invocation& inv, register_snapshot& snapshot, output_stream& out) {
    summary_result result;
    if (storage::status s = write_summary(snapshot.customers, snapshot.bills, inv.summary.range,
                                          form_of(inv), out, result);
        !s.ok()) {
        complain(what_happened(s));
        return -1;
    }
    if (out.failed()) return exit_ok;
    const bool no_bill = inv.summary.range.given() && result.bills_in_range == 0;
    say_when_empty(result.rows, no_bill ? "bill" : "customer");
    const std::string file = std::string(snapshot.bills.path) + ": ";
    if (result.bills_without_customer > 0) {
        complain(file + std::to_string(result.bills_without_customer) +
                 " bills of no customer record are in no row (see 'tessarin-report check')");
    }
    if (result.totals_not_finite > 0) {
        complain(file + std::to_string(result.totals_not_finite) +
                 " bills whose total is not finite are in no sum (see 'tessarin-report check')");
    }
    if (result.totals_too_large > 0) {
        complain(file + std::to_string(result.totals_too_large) +
                 " bills whose total is too large to add exactly are in no sum");
    }
    const bool all_summed = result.bills_without_customer == 0 && result.totals_not_finite == 0 &&
                            result.totals_too_large == 0;
    return all_summed ? exit_ok : exit_trouble;
}

// Writes the report; the exit status it earns, or -1 when it could not be
// made (said on standard error).
int produce(const invocation& inv, register_snapshot& snapshot, output_stream& out) {
    storage::status s = storage::status::success();
    listing_result listed;
    const char* of_what = "customer";
    switch (inv.what) {
        case command::customers:
            s = list_customers(snapshot.customers, inv.customers, form_of(inv), out, listed);
            break;
        case command::bills:
            s = list_bills(snapshot.bills, inv.bills, form_of(inv), out, listed);
            of_what = "bill";
            break;
        case command::summary:
            return summarize(inv, snapshot, out);
        case command::check: {
            const check_result result =
                check_register(snapshot, inv.output_format, advice_for(inv.folder), out);
            return result.findings > 0 || result.incomplete ? exit_trouble : exit_ok;
        }
    }
    if (!s.ok()) {
        complain(what_happened(s));
        return -1;
    }
    if (!out.failed()) say_when_empty(listed.rows, of_what);
    return exit_ok;
}

}  // namespace

int answer(const std::string& text) {
    output_target target;
    if (storage::status s = target.open_standard_output(); !s.ok()) return fail(s);
    output_stream out(target.file());
    out.write(text);
    if (storage::status s = out.finish(); !s.ok()) return fail(s);
    if (storage::status s = target.commit(); !s.ok()) return fail(s);
    return exit_ok;
}

int run_in_memory(const invocation& inv) {
    const register_paths paths(inv.folder);
    output_target target;
    const bool to_file = inv.output_file && *inv.output_file != "-";
    if (storage::status s =
            to_file ? target.open_file(*inv.output_file, paths) : target.open_standard_output();
        !s.ok()) {
        complain(what_happened(s));
        return s.is(storage::error_kind::register_file) ? exit_usage : exit_trouble;
    }
    register_snapshot snapshot;
    if (storage::status s = take_snapshot(paths, files_for(inv.what), snapshot); !s.ok()) {
        return fail(s);
    }
    // A folder without any of the files is the wrong folder, or an office
    // before its first customer: nothing to list, nothing known sound.
    if (!snapshot.any_data_file) {
        complain(std::string(paths.folder()) + ": " + no_register_text);
        return exit_trouble;
    }
    output_stream out(target.file());
    const int status = produce(inv, snapshot, out);
    if (storage::status s = out.finish(); !s.ok()) return fail(s);
    // A report cut short by a file that could not be read does not replace
    // an earlier one.
    if (status < 0) return exit_trouble;
    if (storage::status s = target.commit(); !s.ok()) return fail(s);
    return status;
}

int run(const invocation& inv) {
    // Memory that cannot be had (a table of customers for a huge, damaged
    // file) ends the report as any other trouble: said, status 1. The
    // output file, if any, is not replaced.
    try {
        return run_in_memory(inv);
    } catch (const std::bad_alloc&) {
        complain(std::string(command_name(inv.what)) + ": out of memory");
        return exit_trouble;
    }
}

}  // namespace report
