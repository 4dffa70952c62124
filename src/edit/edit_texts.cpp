/*
 * Puts the result of a customer's correction into words for whoever ran it. change_text tells what
 * changed or would change, from the request (the new values) and the survey (the old ones).
 * trouble_text tells why a correction stopped: a refusal first, by refusal_text, and otherwise the
 * failure, how far the files got and whether to run it again. Nothing here reads or writes the
 * register, so each sentence is only as true as the flags the correction left behind.
 */
#include "edit/edit_texts.hpp"

#include <cinttypes>
#include <cstdio>

#include "console/screen_name.hpp"
#include "front/messages.hpp"
#include "front/shell_quoting.hpp"
#include "storage/coding.hpp"
#include "storage/records.hpp"

namespace edit {
namespace {

// A name shown as the screen shows it, in double quotes.
std::string shown(const storage::name_field& name) {
    std::string text = "\"";
    console::append_screen_name(text, storage::name_text(name));
    return text + "\"";
}

// The display's "%f".
std::string price_text(float price) {
    // The longest finite float takes 47 characters (a sign, 39 digits, the point and 6 decimals),
    // so 64 bytes hold it with its end.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(price));
    return text;
}

std::string bills_text(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " bill" : " bills");
}

std::string customer_text(std::int32_t number) {
    return "customer " + std::to_string(number);
}

// changes comes from comparing what is stored, not these texts: prices 0 and 0.0000001 differ, yet
// both print as 0.000000. When it is false the old value is left out, as in "price already
// 2.500000".
std::string value_change(const std::string& what, const std::string& old_value,
                         const std::string& new_value, bool changes) {
    if (!changes) return what + " already " + new_value;
    return what + " " + old_value + " -> " + new_value;
}

// The bills a rename or a reprice changes. When the customer showed the
// change already (a run cut short, run again), the bills are all this run
// changes, and that is said as done.
std::string bills_changed(const request& r, const survey& seen) {
    // With the customer changed as well, 3 bills read as "3 bills" after the new value; with only
    // the bills left to do they read as "renamed 3 bills". Zero never gets a verb.
    if (seen.customer_changes || seen.changing == 0) return bills_text(seen.changing);
    const char* verb = r.what == action::rename ? (r.dry_run ? "would rename " : "renamed ")
                                                : (r.dry_run ? "would reprice " : "repriced ");
    return verb + bills_text(seen.changing);
}

std::string change_words(const request& r, const survey& seen) {
    const storage::customer& c = seen.found;
    switch (r.what) {
        case action::rename:
            return value_change("name", shown(c.name), shown(r.name), seen.customer_changes) +
                   "; " + bills_changed(r, seen);
        case action::reprice: {
            std::string text = value_change("price", price_text(c.price), price_text(r.price),
                                            seen.customer_changes);
            // Without r.bills the correction leaves the bills alone, so they are not mentioned.
            return r.bills ? text + "; " + bills_changed(r, seen) : text;
        }
        case action::remove:
            return std::string(r.dry_run ? "would remove " : "removed ") + shown(c.name) +
                   " (price " + price_text(c.price) + ")";
        case action::restore:
            // seen.bills is at least 1 here, because a restore that finds no bill is refused as
            // unnamed.
            return std::string(r.dry_run ? "would restore " : "restored ") + shown(c.name) +
                   " (price " + price_text(c.price) + ") from bill " +
                   std::to_string(seen.from_bill) +
                   (seen.bills == 1 ? ", its only bill"
                                    : ", the highest of its " + bills_text(seen.bills));
    }
    return "";
}

// There is no dry-run form: trouble_text uses these words only after a file was replaced or a mark
// handled, which a dry run does not do.
const char* done_word(action what) {
    switch (what) {
        case action::rename:
            return "renamed";
        case action::reprice:
            return "repriced";
        case action::remove:
            return "removed";
        case action::restore:
            return "restored";
    }
    return "";
}

// Why the counter keeps a restore from being made.
std::string counter_trouble(const survey& seen, const std::string& counter) {
    // Serves two refusals. A sound counter comes only with never_issued, when the number is above
    // it, as 12 is when the counter holds 9; missing and damaged come with counter_unsound.
    if (seen.counter == survey::counter_seen::sound) {
        return "the number was never issued (" + counter + " holds " +
               std::to_string(seen.counter_value) + "), so no customer had it";
    }
    return counter +
           (seen.counter == survey::counter_seen::missing ? " is missing" : " is damaged") +
           ", so it is not known whether the number was issued; mend it first as "
           "'tessarin-report check' says";
}

// The listing of a customer's bills in the same register.
std::string bills_listing(const std::string& folder, std::int32_t customer) {
    // The command is meant to be copied into a shell, so the folder goes through
    // front::shell_word; an empty folder needs no -C.
    std::string command = "tessarin-report";
    if (!folder.empty()) command += " -C " + front::shell_word(folder);
    return command + " bills --customer " + std::to_string(customer);
}

std::string refusal_text(const request& r, const outcome& o, const std::string& folder,
                         const std::string& program) {
    const std::string who = customer_text(r.customer);
    const std::string customers = front::path_in(folder, storage::customer_file);
    const std::string mark = front::path_in(folder, storage::edit_mark_file);
    const std::string counter = front::path_in(folder, storage::customer_counter_file);
    switch (o.refused) {
        case refusal::mark_stands:
            // look_at_mark sets standing whenever it refuses with mark_stands, so it can be
            // dereferenced. The customer named is the mark's, which may be another than
            // r.customer.
            return mark + ": marks a correction of " + customer_text(o.standing->customer) +
                   " that has not finished; run first: " +
                   storage::finishing_command(program, *o.standing);
        case refusal::foreign_mark:
            return mark + ": is not a mark Tessarin wrote; remove it (see 'tessarin-report check')";
        case refusal::no_customer:
            return who + ": no such customer in " + customers;
        case refusal::repeated:
            return who + ": the number is on " + std::to_string(o.seen.records) + " records of " +
                   customers + ", so it is not clear which to change (see 'tessarin-report check')";
        case refusal::has_bills:
            return who + ": has " + bills_text(o.seen.bills) +
                   ", and only a customer without bills may be removed: delete each first with "
                   "choice 4 of the menu; to list them: " +
                   bills_listing(folder, r.customer);
        case refusal::present:
            return who + ": is in " + customers + ", so there is nothing to restore";
        case refusal::unnamed:
            return who + ": no bill names it, so its name and price are not known";
        case refusal::counter_unsound:
            return who + ": " + counter_trouble(o.seen, counter);
        case refusal::never_issued:
            // Such a number is refused before the counter is read. counter_trouble would then find
            // it unread and call it damaged, so this test must come first.
            if (r.customer < 1) return who + ": the program never issues a number below 1";
            return who + ": " + counter_trouble(o.seen, counter);
        case refusal::none:
            break;
    }
    return "";
}

}  // namespace

// Looks at neither refusal nor error, so it fits only an outcome that is done. A reprice with
// bills reads "customer 7: price 2.000000 -> 2.500000; 3 bills".
std::string change_text(const request& r, const survey& seen) {
    std::string text = customer_text(r.customer) + ": " + change_words(r, seen);
    if (r.dry_run) text += " (dry run: nothing changed)";
    return text + "\n";
}

// For an outcome that is not done: without a refusal, o.error is taken to hold a failure. The
// order of the tests matters, as mark_left can come with customers_replaced, and the later, more
// general sentence would hide that the mark still stands.
std::string trouble_text(const request& r, const outcome& o, const std::string& folder,
                         const std::string& again, const std::string& program) {
    if (o.refused != refusal::none)
        return refusal_text(r, o, folder, program) + "; " + nothing_changed;
    const std::string failed = front::fault_text(front::in_folder(o.error, folder)) + "; ";
    const std::string who = customer_text(r.customer);
    const std::string mark = front::path_in(folder, storage::edit_mark_file);
    // The customer file was not replaced; the failure told is that of the replacement, not of
    // removing the mark.
    if (o.stray_mark) {
        return failed + nothing_changed + ", but " + mark +
               " is left, and no correction runs while it stands: remove it";
    }
    // The same correction run again knows the mark as its own, finds no record left to change and
    // tries the removal once more.
    if (o.mark_left) {
        return failed + who + " is " + done_word(r.what) + ", its bills too, but " + mark +
               " still marks it; to finish, run again: " + again;
    }
    // The customer shows the change, by this run or one before it.
    const bool bills_pending =
        o.bills_pending && (o.customers_replaced || !o.seen.customer_changes);
    // Also true when this run replaced nothing: if an earlier one was cut after the customer file
    // and the bills' pass now fails, customer_changes is false, and "nothing changed" would hide
    // the half-made correction.
    if (bills_pending) {
        return failed + who + " is " + done_word(r.what) +
               ", its bills not yet; to finish, run again: " + again;
    }
    // mark_removed counts by itself: a run that only finishes an earlier one may replace no file,
    // yet the folder flush after the mark's removal can still fail.
    if (o.customers_replaced || o.bills_replaced || o.mark_removed) {
        return failed + who + " is " + done_word(r.what) +
               ", but the change may not survive a power cut; to make it last, run again: " + again;
    }
    // Left for failures before any replacement, such as a scan that failed or a file that may not
    // be written.
    return failed + nothing_changed;
}

}  // namespace edit
