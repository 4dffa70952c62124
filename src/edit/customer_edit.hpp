// The corrections of a customer, made under the exclusive folder lock with
// the signals held back. Each knows whether it goes ahead before it changes
// anything, then replaces the customer file whole and, when bills change,
// the bill file after it. Run again, a correction cut short between the two
// files finishes the bills, one that is done changes nothing more, and a
// removal or a restore that is done is refused, but still flushes the
// folder, so that a run whose last flush failed is made to last. A
// correction that changes both files marks that it is under way
// (storage/edit_mark.hpp) until the second is replaced; while a mark
// stands, only the correction it names is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "storage/edit_mark.hpp"
#include "storage/records.hpp"
#include "storage/status.hpp"

namespace edit {

// restore: a customer lost from the customer file (a bad copy, a cut)
// whom bills still name, back under its number with the name and price of
// the highest of those bills, in number order.
enum class action { rename, reprice, remove, restore };

struct request {
    action what = action::rename;
    std::int32_t customer = 0;
    storage::name_field name{};  // rename: as it is to be stored
    float price = 0;             // reprice
    bool bills = false;          // reprice: the customer's bills too
    bool dry_run = false;        // look, tell, change nothing
};

// What was found, and what the correction changes (or would change).
struct survey {
    std::uint64_t records = 0;  // customer records carrying the number
    storage::customer found{};  // the first of them, as it was; restore: as it comes back
    std::int64_t bills = 0;     // bills of the customer
    std::int64_t changing = 0;  // of those, the ones the correction changes
    bool customer_changes = false;
    std::int32_t from_bill = 0;  // restore: the bill it comes back from
    // restore: the customer counter as it was read.
    enum class counter_seen { unread, missing, damaged, sound } counter = counter_seen::unread;
    std::int32_t counter_value = 0;  // when sound
};

enum class refusal {
    none,
    no_customer,  // no record carries the number
    repeated,     // more than one record carries it
    has_bills,    // remove: the customer has bills
    // restore:
    present,          // a record carries the number
    unnamed,          // no bill names it, so its name and price are not known
    counter_unsound,  // the customer counter is missing or damaged
    never_issued,     // the number is above the counter, or below 1
    mark_stands,      // another correction is marked and not finished
    foreign_mark,     // what stands at the mark's name is no mark of a correction
};

struct outcome {
    survey seen;
    refusal refused = refusal::none;
    storage::status error = storage::status::success();
    bool customers_replaced = false;  // the customer file is the new one
    bool bills_replaced = false;      // the bill file is the new one
    // The bill file may still be to change: its pass or its replacement failed.
    bool bills_pending = false;
    std::optional<storage::edit_mark> standing;  // mark_stands: the mark
    bool mark_removed = false;                   // the correction is made and its mark gone
    bool mark_left = false;   // the correction is made, but its mark could not be removed
    bool stray_mark = false;  // nothing changed, but the mark made for it could not be removed

    bool done() const { return refused == refusal::none && error.ok(); }
};

// Works in the current folder, which holds the register. tell is called
// once the files are whole and the lock is gone, while an ending signal is
// still held back: what was done is said before such a signal takes effect.
// A dry run takes the lock shared, only to see the files agree.
void correct_customer(const request& r, const std::function<void(const outcome&)>& tell);

}  // namespace edit
