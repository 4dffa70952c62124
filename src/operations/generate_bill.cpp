// Menu choice 2: bill the first customer carrying the typed number, under
// the next bill number.
#include <string>

#include "console/ask.hpp"
#include "console/output.hpp"
#include "operations/locked_change.hpp"
#include "operations/operations.hpp"
#include "operations/report_not_done.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/customer_place.hpp"
#include "storage/record_append.hpp"
#include "storage/records.hpp"

namespace operations {

using namespace storage;

namespace {

// The bill number is issued before the units are asked for: input that
// ends there loses that number.
std::string unused_bill_text(std::int32_t number) {
    return "\n Error! The input ended; bill id " + std::to_string(number) + " stays unused.";
}

// The number is issued in a change of its own, before the units are asked
// for: the lock is never held while an answer is awaited.
result<std::int32_t> issue_number(console::output& out) {
    locked_change change{out};
    if (status s = change.begin(); !s.ok()) return {s};
    return issue_bill_number();
}

// Why a bill was not appended: a file that failed, or its customer gone.
struct append_trouble {
    status error = status::success();
    bool customer_gone = false;
};

// The bill file is opened afresh under the lock: one opened before the
// units prompt may since have been replaced by another session's deletion,
// and a record appended to that one would be lost. The customer is read
// again too: a correction made while the units were asked for is what the
// bill must carry, and a customer removed meanwhile gets no bill.
append_trouble append_bill(bill& b, customer_place& place) {
    result<std::optional<customer>> now = place.find_again();
    if (!now.ok()) return {now.error};
    if (!now.value) return {status::success(), true};
    b.name = now.value->name;
    b.price = now.value->price;
    record_appender bills;
    if (status s = bills.open(bill_file, bill_layout::size); !s.ok()) return {s};
    return {bills.append(encode(b).data())};
}

}  // namespace

void generate_bill(const console::session& dialogue) {
    auto& out = dialogue.out;
    std::int32_t customer_number = 0;
    if (!console::ask_number(dialogue, "\n Enter your customer id.  ", customer_number)) return;
    customer_place place;
    result<std::optional<customer>> found = place.find(customer_number);
    if (!found.ok()) {
        report_not_done(out, "Bill not generated: the customers could not be read", found.error);
        console::questions_skipped(dialogue);
        return;
    }
    if (!found.value) {
        out.print("\n Error! No such customer with id no.  %d exist.", customer_number);
        console::questions_skipped(dialogue);
        return;
    }
    if (status s = check_appendable(bill_file); !s.ok()) {
        report_not_done(out, "Bill not generated", s);
        console::questions_skipped(dialogue);
        return;
    }
    bill b;
    result<std::int32_t> number = issue_number(out);
    if (!number.ok()) {
        report_not_done(out, "Bill not generated: no bill id could be issued", number.error);
        console::questions_skipped(dialogue);
        return;
    }
    b.number = number.value;
    // The name and price are taken under the lock of the append.
    b.customer_number = found.value->number;
    if (!console::ask_number(dialogue, "\n Enter number of unit consumed in this month.  ", b.units,
                             unused_bill_text(b.number))) {
        return;
    }

    locked_change change{out};
    append_trouble trouble{change.begin()};
    if (trouble.error.ok()) trouble = append_bill(b, place);
    change.unlock();
    if (trouble.customer_gone) {
        out.print(
            "\n Error! Bill not generated; bill id %d stays unused (customer %d was "
            "removed meanwhile).",
            b.number, b.customer_number);
        return;
    }
    if (!trouble.error.ok()) {
        out.print("\n Error! Bill not generated; bill id %d stays unused (%s).", b.number,
                  describe(trouble.error).c_str());
        return;
    }
    out.write("\n Bill has been generated successfully.   ");
    out.print("\n Your bill id is   %d", b.number);
}

}  // namespace operations
