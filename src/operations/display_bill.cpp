// Menu choice 3: show the bill that carries both typed numbers, with its
// total worked out now from the stored price and units.
#include "console/ask.hpp"
#include "console/output.hpp"
#include "console/screen_name.hpp"
#include "operations/operations.hpp"
#include "operations/report_not_done.hpp"
#include "storage/coding.hpp"
#include "storage/records.hpp"
#include "storage/searches.hpp"

namespace operations {

using namespace storage;

namespace {

void show(console::output& out, const bill& b) {
    std::string name = console::screen_name(name_text(b.name));
    const double total = storage::bill_total(b);
    out.write("\n   Electricity Bill");
    out.print("\n   Bill id        :- %d", b.number);
    out.print("\n   Name           :- %.*s", static_cast<int>(name.size()), name.data());
    out.print("\n   Customer id    :-  %d", b.customer_number);
    out.print("\n   Price per unit :- %f", static_cast<double>(b.price));
    out.print("\n   Unit consumed  :- %d", b.units);
    out.print("\n   Total amount   :- %f", total);
}

}  // namespace

void display_bill(const console::session& dialogue) {
    std::int32_t customer_number = 0;
    std::int32_t bill_number = 0;
    // Each answer drops the rest of its line: a second number on the
    // customer's line is not the bill id.
    if (!console::ask_number(dialogue, "\n Enter your customer id.  ", customer_number)) return;
    if (!console::ask_number(dialogue, "\n Enter bill id. whose bill you want to display.  ",
                             bill_number)) {
        return;
    }
    result<std::optional<bill>> found = find_bill(customer_number, bill_number);
    if (!found.ok()) {
        report_not_done(dialogue.out, "No bill shown: the bills could not be read", found.error);
        return;
    }
    if (!found.value) {
        dialogue.out.print("\n Error! No such customer id no.  %d  OR bill no. %d  exist.",
                           customer_number, bill_number);
        return;
    }
    show(dialogue.out, *found.value);
}

}  // namespace operations
