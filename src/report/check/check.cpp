#include "report/check/check.hpp"

#include <cinttypes>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "report/check/check_records.hpp"
#include "report/check/counter_check.hpp"
#include "report/check/customer_table.hpp"
#include "report/check/file_check.hpp"
#include "report/check/findings.hpp"
#include "report/check/leftover_records.hpp"
#include "report/check/lost_customers.hpp"
#include "report/check/mark_check.hpp"
#include "report/check/number_tally.hpp"
#include "report/check/remedies.hpp"
#include "storage/plain_file.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

struct context {
    findings& found;
    check_result& result;
    const std::optional<gid_t> shared_by;

    void failed(const storage::status& s) {
        front::complain(s, "the check is incomplete");
        result.incomplete = true;
    }
    void out_of_memory() {
        front::say_out_of_memory("check");
        result.incomplete = true;
    }
};

// Whether a data file can be read; a file that cannot is reported here, and
// one that can is looked at as a file (its names, its group).
bool readable(context& ctx, const snapshot_file& f) {
    // A file can have no problem and yet not be open; it counts as readable, but there is nothing
    // to look at.
    if (f.problem.ok()) {
        if (f.open()) check_file_itself(ctx.found, f, ctx.shared_by);
        return true;
    }
    if (storage::is_not_plain_file(f.problem)) {
        ctx.found.add(f.path, finding_kind::not_plain, "is not a plain file",
                      "the program will not use it: ask who put it there, and put the "
                      "register's own file at its name");
    } else {
        ctx.failed(f.problem);
    }
    return false;
}

// The partial record at the end of a record file. An append cut short
// leaves one that holds nothing confirmed; so does a bad copy, but that
// also loses the customers after it, whom bills still name. So for the
// customer file what bills name is looked at first (lost is null when the
// bills could not be compared).
void check_tail(context& ctx, const snapshot_file& f, std::size_t record_size,
                const lost_customers* lost, bool compared) {
    const std::uint64_t tail = f.size % record_size;
    if (tail == 0) return;
    const std::string partial = finding_text("ends in a partial record of %" PRIu64 " bytes", tail);
    if (lost != nullptr && !lost->empty()) {
        ctx.found.add(f.path, finding_kind::partial_record,
                      partial +
                          ", and bills name customers it lacks: it was cut short, and "
                          "confirmed customers are missing: " +
                          lost->listing(),
                      "restore it from a backup before the next change, which cuts the partial "
                      "record off; or bring each customer back under its number, as the "
                      "findings of its bills say");
        return;
    }
    ctx.found.add(f.path, finding_kind::partial_record, partial + " (a write cut short)",
                  compared ? "nothing to do: the program cuts it off at its next change, "
                             "nothing confirmed is in it"
                           : "the program cuts it off at its next change; whether bills name "
                             "customers it lacks was not seen, as not every record could be "
                             "read: ask who changed it by hand, or restore it from a backup");
}

// Whether every record of the file was read. A read that failed is said,
// and so is a table that found no memory.
template <class Read>
bool read_whole(context& ctx, Read&& read) {
    // Tables that cannot grow throw bad_alloc, which is caught here so that the check continues
    // with the next step. False tells the caller that the table may lack records.
    try {
        storage::status s = read();
        if (s.ok()) return true;
        ctx.failed(s);
    } catch (const std::bad_alloc&) {
        ctx.out_of_memory();
    }
    return false;
}

// The numbers on two records or more, once the file is read, each also
// handed to keep; whether there was memory for them all.
template <class Table, class Keep>
bool report_repeats(context& ctx, const char* path, Table& table, const char* what,
                    const char* remedy, Keep&& keep) {
    try {
        table.for_each_repeat([&](std::int32_t number, std::uint64_t records) {
            keep(number);
            ctx.found.add(path, finding_kind::repeated_number,
                          finding_text("%s number %" PRId32 " is on %" PRIu64 " records", what,
                                       number, records),
                          remedy);
        });
        return true;
    } catch (const std::bad_alloc&) {
        ctx.out_of_memory();
    }
    return false;
}

// The customer file into the table, its repeated numbers into repeated;
// whether it was read whole. look_again: a record is for a second look.
bool check_customer_file(context& ctx, snapshot_file& f, customer_table& customers,
                         std::vector<std::int32_t>& repeated, bool& look_again) {
    const bool whole = read_whole(ctx, [&] {
        customers.reserve(static_cast<std::size_t>(f.size / storage::customer_layout::size));
        return check_customers(f, customers, ctx.found, look_again);
    });
    const bool all_repeats =
        report_repeats(ctx, f.path, customers, "customer",
                       "the menu finds only the first of them; ask who changed it by hand, or "
                       "restore it from a backup",
                       [&](std::int32_t number) { repeated.push_back(number); });
    ctx.found.end_of(f.path);
    return whole && all_repeats;
}

// The bill file, each bill beside its customer when the customer file was
// read whole; whether it was read whole.
bool check_bill_file(context& ctx, snapshot_file& f, known_customers* customers,
                     number_tally& numbers) {
    check_tail(ctx, f, storage::bill_layout::size, nullptr, true);
    const bool whole = read_whole(ctx, [&] {
        numbers.reserve(f.size / storage::bill_layout::size);
        return check_bills(f, customers, numbers, ctx.found);
    });
    report_repeats(ctx, f.path, numbers, "bill",
                   "the display shows only the first of them, and a deletion removes them all; "
                   "ask who changed it by hand, or restore it from a backup",
                   [](std::int32_t) {});
    ctx.found.end_of(f.path);
    return whole;
}

// The change that leaves a transient file, by the file it stands beside. A
// record file is replaced by a deletion, a correction and an import alike.
std::string left_by(storage::register_file beside) {
    switch (beside) {
        case storage::register_file::bills:
        case storage::register_file::customers:
            return std::string("a change of ") + storage::entry_of(beside).name;
        case storage::register_file::customer_counter:
            return "a new customer number";
        case storage::register_file::bill_counter:
            return "a new bill number";
        default:  // the table has transient files beside data files only
            return "a change";
    }
}

// The file beside a leftover of a record file, as the snapshot holds it.
struct record_file_beside {
    snapshot_file* file;
    std::size_t record_size;
};

// What a leftover of a record file holds beside that file: the claim its
// remedy makes, and the problem when it is more than a deletion leaves.
// A leftover that cannot be read is said, and so claims nothing of it.
std::optional<leftover_holds> compare_with_beside(context& ctx, leftover& l,
                                                  const record_file_beside& beside) {
    if (!l.records.is_open()) {
        ctx.failed(l.unopened);
        return std::nullopt;
    }
    snapshot_file& f = *beside.file;
    storage::result<leftover_holds> holds =
        compare_leftover({&l.records, l.size},
                         {f.open() ? &f.file : nullptr, f.open() ? f.size : 0}, beside.record_size);
    if (!holds.ok()) {
        ctx.failed(holds.error);
        return std::nullopt;
    }
    return holds.value;
}

void check_leftover(context& ctx, leftover& l, const record_file_beside* records) {
    if (!l.problem.ok()) {
        ctx.failed(l.problem);
        return;
    }
    if (!l.present) return;
    const storage::register_entry& beside = storage::entry_of(storage::entry_of(l.file).beside);
    // The program never makes a folder, and what is in one is not known.
    if (l.folder) {
        ctx.found.add(l.path, finding_kind::not_plain,
                      finding_text("is a folder, where %s keeps a file for a moment",
                                   left_by(beside.file).c_str()),
                      "no such change can run while it stands: ask who put it there, and move "
                      "it out of the register's folder");
        return;
    }
    std::string problem =
        finding_text("is left over from %s that did not finish", left_by(beside.file).c_str());
    // A counter's new content is only ever a number not yet confirmed, and
    // so is all that a change cut short before its rename left.
    std::string claim = "nothing confirmed is in it";
    if (records != nullptr && l.plain) {
        const std::optional<leftover_holds> holds = compare_with_beside(ctx, l, *records);
        if (holds == leftover_holds::nothing_more) {
            claim = std::string("it holds nothing ") + beside.name + " lacks";
        } else if (holds == leftover_holds::more) {
            problem = std::string("is left over from a change of ") + beside.name +
                      " cut short, and holds records " + beside.name + " lacks";
        } else if (holds == leftover_holds::another_order) {
            problem += std::string(", and holds records of ") + beside.name +
                       " in another order than it does";
        }
    }
    ctx.found.add(l.path, finding_kind::leftover, problem,
                  "remove it while no change runs: " +
                      under_lock(ctx.found.words(), "rm %F", l.path) + "; " + claim);
    if (!l.plain) {
        ctx.found.add(l.path, finding_kind::not_plain, "is not a plain file",
                      "nothing to do beyond removing it: the program removes a link or the "
                      "like there at its next change, and never follows it");
    }
}

}  // namespace

check_result check_register(register_snapshot& snapshot, format f, const advice& words,
                            output_stream& out) {
    check_result result;
    findings found(f, out, words);
    found.begin();
    context ctx{found, result, snapshot.shared_by};

    const bool customers_readable = readable(ctx, snapshot.customers);
    const bool bills_readable = readable(ctx, snapshot.bills);
    // Read before the bills: whether a lost customer can come back hangs on
    // the customer counter.
    const counter_reading customer_counter = read_counter(snapshot.customer_counter);
    customer_table customers;
    std::vector<std::int32_t> repeated;
    bool look_again = false;
    const bool customers_known =
        customers_readable &&
        check_customer_file(ctx, snapshot.customers, customers, repeated, look_again);
    number_tally bill_numbers;
    known_customers known{customers, snapshot.customers.file,  std::move(repeated),
                          {},        customer_counter.sound(), {}};
    // Before any finding whose remedy is a correction: while a mark stands
    // tessarin-edit refuses them, so its remedy is the one to run first.
    if (storage::status s = check_mark(found, snapshot.mark_path, snapshot.mark,
                                       customers_known ? &known : nullptr);
        !s.ok()) {
        ctx.failed(s);
    }
    const bool bills_known =
        bills_readable &&
        check_bill_file(ctx, snapshot.bills, customers_known ? &known : nullptr, bill_numbers);
    const bool compared = customers_known && bills_known;
    const counter_reading bill_counter = read_counter(snapshot.bill_counter);
    if (customers_readable) {
        check_tail(ctx, snapshot.customers, storage::customer_layout::size,
                   compared ? &known.lost : nullptr, compared);
    }
    if (customers_known && look_again) {
        read_whole(ctx, [&] {
            return check_customers_again(snapshot.customers, known, bills_known, found);
        });
    }
    found.end_of(snapshot.customers.path);
    for (auto [counter, reading, records] :
         {std::tuple{
              &snapshot.customer_counter, &customer_counter,
              record_numbers{snapshot.customers.path, "customer", customers_known,
                             !customers.empty(), customers.empty() ? 0 : customers.highest()}},
          std::tuple{&snapshot.bill_counter, &bill_counter,
                     record_numbers{snapshot.bills.path, "bill", bills_known, !bill_numbers.empty(),
                                    bill_numbers.empty() ? 0 : bill_numbers.highest()}}}) {
        if (!readable(ctx, *counter)) continue;
        if (!reading->failed.ok()) {
            ctx.failed(reading->failed);
        } else {
            check_counter(found, *counter, *reading, records);
        }
    }
    const record_file_beside customer_file{&snapshot.customers, storage::customer_layout::size};
    const record_file_beside bill_file{&snapshot.bills, storage::bill_layout::size};
    for (leftover& l : snapshot.leftovers) {
        const storage::register_file beside = storage::entry_of(l.file).beside;
        const record_file_beside* records = beside == storage::register_file::customers
                                                ? &customer_file
                                            : beside == storage::register_file::bills ? &bill_file
                                                                                      : nullptr;
        check_leftover(ctx, l, records);
    }
    found.finish();
    result.findings = found.count();
    return result;
}

}  // namespace report
