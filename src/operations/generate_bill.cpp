// Menu choice 2: bill the first customer carrying the typed number, under
// the next bill number.
#include "console/ask.hpp"
#include "console/input.hpp"
#include "console/output.hpp"
#include "operations/operations.hpp"
#include "operations/store_error.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/record_append.hpp"
#include "storage/records.hpp"
#include "storage/searches.hpp"
#include "process/signal_guard.hpp"

using namespace storage;

void generate_bill() {
    auto& in = console::in();
    auto& out = console::out();
    std::int32_t customer_number = 0;
    if (!console::ask_number("\n Enter your customer id.  ", customer_number)) return;
    result<std::optional<customer>> found = find_customer(customer_number);
    if (!found.ok()) {
        report_not_done("Bill not generated: the customers could not be read", found.error);
        return;
    }
    if (!found.value) {
        out.print("\n Error! No such customer with id no.  %d exist.", customer_number);
        return;
    }
    record_appender bills;
    if (status s = bills.open(bill_file, bill_layout::size); !s.ok()) {
        report_not_done("Bill not generated", s);
        return;
    }
    bill b;
    {
        process::signal_guard hold_signals;
        result<std::int32_t> number = issue_bill_number();
        if (!number.ok()) {
            report_not_done("Bill not generated: no bill id could be issued", number.error);
            return;
        }
        b.number = number.value;
    }
    const customer& c = *found.value;
    b.name = c.name;
    b.price = c.price;
    b.customer_number = c.number;
    if (!console::ask_number("\n Enter number of unit consumed in this month.  ", b.units)) return;
    in.discard_pending();

    process::signal_guard hold_signals;
    if (status s = bills.append(encode(b).data()); !s.ok()) {
        out.print("\n Error! Bill not generated; bill id %d stays unused (%s).", b.number,
                  describe(s).c_str());
        return;
    }
    out.write("\n Bill has been generated successfully.   ");
    out.print("\n Your bill id is   %d", b.number);
}
