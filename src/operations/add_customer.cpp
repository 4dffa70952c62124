// Menu choice 1: register a customer under the next customer number.
#include "console/ask.hpp"
#include "console/input.hpp"
#include "console/output.hpp"
#include "operations/locked_change.hpp"
#include "operations/operations.hpp"
#include "operations/report_not_done.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/record_append.hpp"
#include "storage/records.hpp"

namespace operations {

using namespace storage;

void add_customer(const console::session& dialogue) {
    auto& in = dialogue.in;
    auto& out = dialogue.out;
    if (status s = check_appendable(customer_file); !s.ok()) {
        in.discard_pending();
        report_not_done(out, "Customer not added", s);
        console::questions_skipped(dialogue);
        return;
    }
    in.discard_pending();  // the rest of the menu line is not the name
    char name[name_field_size];
    std::size_t length = 0;
    // The line read takes the line end too, and keeps at most 19 bytes, cut
    // at a whole character.
    if (!console::ask_line(dialogue, "\n Enter customer details :- \n Name  -  ", name, length))
        return;
    customer c;
    c.name = make_name({name, length});
    if (!console::ask_price(dialogue, "\n Price of each unit  -  ", c.price)) return;

    locked_change change{out};
    if (status s = change.begin(); !s.ok()) {
        report_not_done(out, "Customer not added", s);
        return;
    }
    record_appender customers;
    if (status s = customers.open(customer_file, customer_layout::size); !s.ok()) {
        report_not_done(out, "Customer not added", s);
        return;
    }
    result<std::int32_t> number = issue_customer_number();
    if (!number.ok()) {
        report_not_done(out, "Customer not added: no customer id could be issued", number.error);
        return;
    }
    c.number = number.value;
    status appended = customers.append(encode(c).data());
    change.unlock();
    if (status s = appended; !s.ok()) {
        out.print("\n Error! Customer not added; customer id %d stays unused (%s).", c.number,
                  describe(s).c_str());
        return;
    }
    out.write("\n Record added successfully.  ");
    out.print("\n Your customer id is   %d", c.number);
}

}  // namespace operations
