/*
 * Words the results of an import: the listing with its summary, and what is said on a refusal or a
 * failure. summary_line takes the count and range from numbers_of and, for bills, the totals from
 * bill_sums; write_made and failure_left both reuse it. Everything is worked out from the
 * outcome's records, so the texts show the numbers as they stand in those records when called.
 */
#include "import/import_texts.hpp"

#include <algorithm>
#include <bit>
#include <optional>

#include "report/formats/number_text.hpp"
#include "report/listings.hpp"
#include "storage/coding.hpp"

namespace import {
namespace {

struct made_numbers {
    std::size_t count = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Looks at every record, since numbers a sheet gives itself need not rise: 5, 3, 9 gives low 3 and
// high 9. With no records both stay 0.
made_numbers numbers_of(const made_records& made) {
    made_numbers m{made.count(), 0, 0};
    for (std::size_t i = 0; i < m.count; ++i) {
        const std::int32_t n = made.number(i);
        // The first record sets both ends; starting from 0 would leave low at 0 for numbers above
        // it.
        m.low = i == 0 ? n : std::min(m.low, n);
        m.high = i == 0 ? n : std::max(m.high, n);
    }
    return m;
}

// The bills' totals as the display shows each, added exactly.
std::string bill_sums(const made_records& bills) {
    std::int64_t units = 0;
    report::millionths total = 0;
    bool exact = true;
    double approximate = 0;
    // Many bills of a month come to the same total: it is worked out once.
    std::optional<std::uint64_t> last_bits;
    bool last_exact = false;
    report::millionths last = 0;
    for (std::size_t i = 0; i < bills.count(); ++i) {
        const std::int32_t bill_units = bills.units(i);
        units += bill_units;
        const double amount = storage::bill_total(bills.price(i), bill_units);
        // Summed for every bill, because a later one may still end the exact sum.
        approximate += amount;
        // An empty last_bits equals nothing, so the first bill is always converted. Bits are
        // compared, not values, so a NaN matches itself.
        if (const auto bits = std::bit_cast<std::uint64_t>(amount); bits != last_bits) {
            last_exact = report::to_millionths(amount, last);
            last_bits = bits;
        }
        // Once false, exact stays false: a total that overflowed has wrapped and must not be
        // shown.
        if (!last_exact || __builtin_add_overflow(total, last, &total)) exact = false;
    }
    char text[64];
    char* end = text;
    if (exact) {
        end = report::put_millionths(text, total);
    } else {
        end = text + std::snprintf(text, sizeof text, "%f", approximate);
    }
    return std::to_string(units) + (units == 1 ? " unit, " : " units, ") + std::string(text, end);
}

}  // namespace

std::string summary_line(const outcome& o, bool dry_run) {
    const bool bills = o.made.kind() == sheet_kind::bills;
    const made_numbers m = numbers_of(o.made);
    std::string text = dry_run ? "would make " : "made ";
    text += std::to_string(m.count);
    text +=
        bills ? (m.count == 1 ? " bill" : " bills") : (m.count == 1 ? " customer" : " customers");
    if (m.count == 1) {
        text += ", number " + std::to_string(m.low);
    } else {
        text += ", numbers " + std::to_string(m.low) + " to " + std::to_string(m.high);
    }
    if (bills) text += ": " + bill_sums(o.made);
    return text;
}

void write_made(const outcome& o, bool dry_run, report::format f, report::output_stream& out) {
    if (o.made.kind() == sheet_kind::bills) {
        report::list_bill_images(o.made.images(), {.kind = f}, out);
    } else {
        report::list_customer_images(o.made.images(), {.kind = f}, out);
    }
    // The other formats carry the listing alone, with no summary line mixed into it.
    if (f == report::format::txt) out.write(summary_line(o, dry_run) + "\n");
}

std::vector<std::string> refusal_lines(const std::string& file,
                                       const std::vector<problem>& problems) {
    std::vector<std::string> lines = problem_lines(file, problems);
    // Counts problems, not lines: 25 of one kind give 20 lines, one for the 5 more, then "25
    // problems; nothing made".
    const std::size_t n = problems.size();
    lines.push_back(file + ": " + std::to_string(n) + (n == 1 ? " problem; " : " problems; ") +
                    nothing_made);
    return lines;
}

std::string standing_refusal(sheet_kind kind, const standing_run& run) {
    const bool bills = kind == sheet_kind::bills;
    const bool one = run.count == 1;
    // The + binds before the ?:, so the count goes with the plural alone: "this " or "these 40 ".
    std::string text = one ? "this " : "these " + std::to_string(run.count) + " ";
    text += bills ? (one ? "reading" : "readings") : (one ? "customer" : "customers");
    text += one ? " already stands as " : " already stand as ";
    text += bills ? (one ? "bill " : "bills ") : (one ? "customer " : "customers ");
    text += std::to_string(run.first);
    if (!one) text += " to " + std::to_string(run.last);
    text += "; ";
    text += nothing_made;
    text += one ? " (--again makes it once more)" : " (--again makes them once more)";
    return text;
}

std::string failure_left(const outcome& o) {
    // Tested first: once the file is replaced the records are there, even though the import ended
    // in an error.
    if (o.replaced) return summary_line(o, false) + ", but it may not survive a power cut";
    // The counter was not raised, so the numbers are still free for the next import.
    if (!o.counter_raised) return nothing_made;
    const bool bills = o.made.kind() == sheet_kind::bills;
    const made_numbers m = numbers_of(o.made);
    // The counter is raised before the records are written, so a failure between the two leaves a
    // gap: the next import starts above these numbers.
    return std::string(nothing_made) + " (" + (bills ? "bill" : "customer") + " numbers " +
           std::to_string(m.low) + " to " + std::to_string(m.high) + " are used up)";
}

}  // namespace import
