#include "programs/tessarin-report/report.hpp"

#include "report/check/check.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/output_target.hpp"
#include "report/messages.hpp"
#include "report/register_snapshot.hpp"

namespace report {
namespace {

files_wanted files_for(command what) {
    switch (what) {
        case command::customers:
            return files_wanted::customers;
        case command::bills:
            return files_wanted::bills;
        case command::check:
            break;
    }
    return files_wanted::everything;
}

int fail(const storage::status& s) {
    complain(what_happened(s));
    return exit_trouble;
}

// Writes the report; the exit status it earns, or -1 when it could not be
// made (said on standard error).
int produce(const invocation& inv, register_snapshot& snapshot, output_stream& out) {
    storage::status s = storage::status::success();
    switch (inv.what) {
        case command::customers:
            s = list_customers(snapshot.customers, inv.customers, inv.output_format, out);
            break;
        case command::bills:
            s = list_bills(snapshot.bills, inv.bills, inv.output_format, out);
            break;
        case command::check: {
            const check_result result = check_register(snapshot, inv.output_format, out);
            return result.findings > 0 || result.incomplete ? exit_trouble : exit_ok;
        }
    }
    if (!s.ok()) {
        complain(what_happened(s));
        return -1;
    }
    return exit_ok;
}

}  // namespace

int run(const invocation& inv) {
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
    const bool checking = inv.what == command::check;
    if (storage::status s =
            take_snapshot(paths, files_for(inv.what), snapshot, checking ? check_readers : nullptr);
        !s.ok()) {
        return fail(s);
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

}  // namespace report
