// Menu choice 3: show the bill that carries both typed numbers, with its
// total worked out now from the stored price and units.
#include "console/ask.hpp"
#include "console/input.hpp"
#include "console/output.hpp"
#include "console/screen_name.hpp"
#include "operations/operations.hpp"
#include "operations/store_error.hpp"
#include "storage/coding.hpp"
#include "storage/records.hpp"
#include "storage/searches.hpp"

using namespace storage;

namespace {

void show(const bill& b) {
    auto& out = console::out();
    std::string name = console::screen_name(name_text(b.name));
    // The total is the single-precision price, widened, times the units,
    // rounded once in double precision.
    double total = static_cast<double>(b.price) * b.unit;
    out.write("\n   Electricity Bill");
    out.print("\n   Bill id        :- %d", b.b_id);
    out.print("\n   Name           :- %.*s", static_cast<int>(name.size()), name.data());
    out.print("\n   Customer id    :-  %d", b.cid);
    out.print("\n   Price per unit :- %f", static_cast<double>(b.price));
    out.print("\n   Unit consumed  :- %d", b.unit);
    out.print("\n   Total amount   :- %f", total);
}

}  // namespace

void display_bill() {
    auto& in = console::in();
    std::int32_t custid = 0;
    std::int32_t billid = 0;
    if (!console::ask_number("\n Enter your customer id.  ", custid)) return;
    in.discard_pending();  // a second number on that line is not the bill id
    if (!console::ask_number("\n Enter bill id. whose bill you want to display.  ", billid)) return;
    in.discard_pending();
    bill b;
    bool flag = false;
    if (status s = find_bill(custid, billid, b, flag); !s.ok()) {
        report_not_done("No bill shown: the bills could not be read", s);
        return;
    }
    if (!flag) {
        console::out().print("\n Error! No such customer id no.  %d  OR bill no. %d  exist.",
                             custid, billid);
        return;
    }
    show(b);
}
