#include "edit/customer_edit.hpp"

#include <fcntl.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

#include "storage/coding.hpp"
#include "storage/counter_content.hpp"
#include "storage/counters.hpp"
#include "storage/edit_mark.hpp"
#include "storage/file.hpp"
#include "storage/locked_run.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_rewrite.hpp"
#include "storage/record_scan.hpp"

namespace edit {
namespace {

namespace bill_layout = storage::bill_layout;
namespace customer_layout = storage::customer_layout;

// A stored name field and the name it should hold agree when the text up
// to the first zero does: bytes after it mean nothing.
bool same_name(const unsigned char* field, const storage::name_field& name) {
    return storage::name_text(field) == storage::name_text(name);
}

// Prices are compared as stored bytes: a new price equal in value but not
// in bits (0 and -0) is still a change of what is stored.
bool same_price(const unsigned char* field, float price) {
    return storage::decode_fixed32(field) == std::bit_cast<std::uint32_t>(price);
}

bool customer_changes(const request& r, const storage::customer& c) {
    switch (r.what) {
        case action::rename:
            return storage::name_text(c.name) != storage::name_text(r.name);
        case action::reprice:
            return std::bit_cast<std::uint32_t>(c.price) != std::bit_cast<std::uint32_t>(r.price);
        case action::remove:
        case action::restore:
            return true;
    }
    return false;
}

bool bills_matter(const request& r) {
    return r.what == action::remove || r.what == action::rename || r.what == action::restore ||
           (r.what == action::reprice && r.bills);
}

// Whether the correction changes this bill of the customer.
bool bill_changes(const request& r, const unsigned char* image) {
    switch (r.what) {
        case action::rename:
            return !same_name(image + bill_layout::name, r.name);
        case action::reprice:
            return r.bills && !same_price(image + bill_layout::price, r.price);
        case action::remove:
        case action::restore:
            return false;
    }
    return false;
}

storage::status look_at_customers(const request& r, survey& seen) {
    return storage::scan_records_where(storage::customer_file, customer_layout::size,
                                       customer_layout::number, r.customer,
                                       [&](const unsigned char* image) {
                                           if (seen.records++ == 0)
                                               seen.found = storage::decode_customer(image);
                                           return false;
                                       });
}

// A restored customer takes the name and price of the bill with the
// highest number that names it: the latest it was known by.
void take_from_bill(const request& r, const unsigned char* image, survey& seen) {
    const storage::bill b = storage::decode_bill(image);
    if (seen.bills > 0 && b.number <= seen.from_bill) return;
    seen.from_bill = b.number;
    seen.found.name = b.name;
    seen.found.number = r.customer;
    seen.found.price = b.price;
}

storage::status look_at_bills(const request& r, survey& seen) {
    return storage::scan_records_where(storage::bill_file, bill_layout::size,
                                       bill_layout::customer_number, r.customer,
                                       [&](const unsigned char* image) {
                                           if (r.what == action::restore)
                                               take_from_bill(r, image, seen);
                                           ++seen.bills;
                                           if (bill_changes(r, image)) ++seen.changing;
                                           return false;
                                       });
}

// The customer counter as check judges it: a restored number must be one
// that a sound counter shows issued.
storage::status look_at_counter(survey& seen) {
    storage::result<storage::file> f =
        storage::open_plain_file(storage::customer_counter_file, O_RDONLY, 0);
    if (!f.ok()) {
        if (!f.error.is(storage::error_kind::failed_call) || f.error.err != ENOENT) return f.error;
        seen.counter = survey::counter_seen::missing;
        return storage::status::success();
    }
    storage::result<storage::counter_content> content = storage::read_counter_content(f.value);
    if (!content.ok()) return content.error;
    if (content.value.sound) {
        seen.counter = survey::counter_seen::sound;
        seen.counter_value = *content.value.sound;
    } else {
        seen.counter = survey::counter_seen::damaged;
    }
    return f.value.close();
}

refusal refusal_for(const request& r, const survey& seen) {
    if (seen.records == 0) return refusal::no_customer;
    if (seen.records > 1) return refusal::repeated;
    if (r.what == action::remove && seen.bills > 0) return refusal::has_bills;
    return refusal::none;
}

// The customer's record as the correction leaves it; false for a removal.
bool change_customer(const request& r, unsigned char* image) {
    if (storage::customer_number_of(image) != r.customer) return true;
    switch (r.what) {
        case action::rename:
            storage::encode_name(image + customer_layout::name, r.name);
            return true;
        case action::reprice:
            storage::encode_float(image + customer_layout::price, r.price);
            return true;
        case action::remove:
            return false;
        case action::restore:
            return true;
    }
    return true;
}

bool change_bill(const request& r, unsigned char* image) {
    if (storage::bill_customer_number_of(image) != r.customer) return true;
    if (r.what == action::rename) {
        storage::encode_name(image + bill_layout::name, r.name);
    } else if (r.what == action::reprice && r.bills) {
        storage::encode_float(image + bill_layout::price, r.price);
    }
    return true;
}

// The corrections that may change both files, and so are marked.
bool bills_may_change(const request& r) {
    return r.what == action::rename || (r.what == action::reprice && r.bills);
}

storage::edit_mark mark_of(const request& r) {
    storage::edit_mark m;
    m.what = r.what == action::rename ? storage::mark_kind::rename : storage::mark_kind::reprice;
    m.customer = r.customer;
    m.name = r.name;
    m.price = r.price;
    return m;
}

// Whether one customer record carries the mark's number and already shows
// its new value: only then is the mark a correction that got that far.
storage::status shown_in_customers(const storage::edit_mark& m, bool& shown) {
    request r;
    r.customer = m.customer;
    survey seen;
    storage::status s = look_at_customers(r, seen);
    shown = s.ok() && seen.records == 1 && storage::shows_mark(m, seen.found);
    return s;
}

// Whether the correction may go on as far as a mark goes: no mark stands,
// or the one that does marks this very correction (ours), which this run
// then finishes. Else the refusal or the failure is in o.
bool look_at_mark(const request& r, outcome& o, bool& ours) {
    const storage::mark_reading m = storage::read_mark(storage::edit_mark_file);
    if (!m.problem.ok()) {
        o.error = m.problem;
        return false;
    }
    if (!m.present) return true;
    // The mark this run would write, or the start of it (a run killed while
    // it wrote it, before anything else changed): nothing of it is taken.
    if (m.plain && bills_may_change(r)) {
        const std::string own = storage::mark_line(mark_of(r));
        if (m.bytes == own) {
            ours = true;
            return true;
        }
        if (own.starts_with(m.bytes)) {
            if (!r.dry_run) o.error = storage::remove_if_exists(storage::edit_mark_file);
            return o.error.ok();
        }
    }
    const std::optional<storage::edit_mark> mark =
        m.plain ? storage::parse_mark(m.bytes) : std::nullopt;
    if (mark) {
        bool shown = false;
        o.error = shown_in_customers(*mark, shown);
        if (!o.error.ok()) return false;
        if (shown) {
            o.refused = refusal::mark_stands;
            o.standing = *mark;
            return false;
        }
    }
    o.refused = refusal::foreign_mark;
    return false;
}

// The mark goes once the bill file is replaced and the folder flushed,
// and the folder is flushed again so that its removal lasts.
void unmark(outcome& o) {
    o.error = storage::remove_if_exists(storage::edit_mark_file);
    o.mark_left = !o.error.ok();
    o.mark_removed = o.error.ok();
    if (o.error.ok()) o.error = storage::sync_directory();
}

// The customer file replaced, after the mark when the bills may change
// too, so that a cut between the two files is seen. marked: this run made
// the mark.
void replace_customers(const request& r, storage::record_rewrite& customers, outcome& o,
                       bool bills_change, bool mark_ours, bool& marked) {
    marked = bills_change && !mark_ours;
    if (marked) {
        o.error = storage::write_mark(storage::edit_mark_file, mark_of(r));
        if (!o.error.ok()) {
            marked = false;
            return;
        }
    }
    o.error = customers.commit();
    o.customers_replaced = customers.replaced();
    // cust.txt is as it was: the mark would stand for a change it does not show.
    if (marked && !o.customers_replaced) {
        marked = false;
        o.stray_mark = !storage::remove_if_exists(storage::edit_mark_file).ok();
        if (!o.stray_mark) (void)storage::sync_directory();
    }
}

// What a dry run tells: both files looked at, nothing written.
void survey_only(const request& r, outcome& o) {
    if (storage::status s = look_at_customers(r, o.seen); !s.ok()) {
        o.error = s;
        return;
    }
    if (bills_matter(r)) {
        if (storage::status s = look_at_bills(r, o.seen); !s.ok()) {
            o.error = s;
            return;
        }
    }
    o.refused = refusal_for(r, o.seen);
    if (o.refused == refusal::none) o.seen.customer_changes = customer_changes(r, o.seen.found);
}

// The customers' pass: the customer file's new content written while the
// record is found, to replace the file only once the correction is known
// to go ahead.
storage::status rewrite_customers(const request& r, storage::record_rewrite& customers,
                                  survey& seen) {
    if (storage::status s = customers.begin(storage::customer_file, storage::customer_rewrite_file,
                                            customer_layout::size);
        !s.ok())
        return s;
    return customers.copy_where(customer_layout::number, r.customer, [&](unsigned char* image) {
        if (seen.records++ == 0) seen.found = storage::decode_customer(image);
        return change_customer(r, image);
    });
}

// Every file that will be replaced may be written by this process, before
// the first of them is. The bill file is found to be writable without reading
// it; only one that is not has its bills looked at, as it matters only
// when one of them is to change. False: the bill file is left as it is.
storage::status check_files(const request& r, outcome& o, bool& bills_change) {
    if (o.seen.customer_changes) {
        if (storage::status s = storage::check_writable(storage::customer_file); !s.ok()) return s;
    }
    bills_change = bills_may_change(r);
    if (!bills_change) return storage::status::success();
    const storage::status writable = storage::check_writable(storage::bill_file);
    if (writable.ok()) return writable;
    if (storage::status s = look_at_bills(r, o.seen); !s.ok()) return s;
    bills_change = o.seen.changing > 0;
    return bills_change ? writable : storage::status::success();
}

// The bills' pass, replacing the bill file only when a bill changed.
void rewrite_bills(const request& r, outcome& o) {
    o.bills_pending = true;
    storage::record_rewrite bills(storage::record_reader::copy_block_bytes);
    o.error = bills.begin(storage::bill_file, storage::bill_rewrite_file, bill_layout::size);
    if (!o.error.ok()) return;
    o.error = bills.copy_where(bill_layout::customer_number, r.customer, [&](unsigned char* image) {
        ++o.seen.bills;
        if (bill_changes(r, image)) {
            ++o.seen.changing;
            change_bill(r, image);
        }
        return true;
    });
    if (!o.error.ok()) return;
    if (o.seen.changing > 0) {
        o.error = bills.commit();
        o.bills_replaced = bills.replaced();
    }
    o.bills_pending = !o.bills_replaced && o.seen.changing > 0;
    // Nothing replaced: the folder is flushed all the same, so that a run
    // after one whose last flush failed still makes it last.
    if (o.seen.changing == 0 && !o.seen.customer_changes) o.error = storage::sync_directory();
}

// Up to the replacement of the customer file: the customers' pass, the refusals and
// the checks. False when the correction goes no further.
bool correct_customers(const request& r, outcome& o, bool& bills_change, bool mark_ours,
                       bool& marked) {
    storage::record_rewrite customers(storage::record_reader::copy_block_bytes);
    if (storage::status s = rewrite_customers(r, customers, o.seen); !s.ok()) {
        o.error = s;
        return false;
    }
    if (r.what == action::remove) {
        if (storage::status s = look_at_bills(r, o.seen); !s.ok()) {
            o.error = s;
            return false;
        }
    }
    o.refused = refusal_for(r, o.seen);
    if (o.refused == refusal::no_customer && r.what == action::remove) {
        // Gone already: perhaps by a removal whose last folder flush
        // failed, which told the clerk to run it again. This run makes
        // that removal last; it is still refused.
        (void)storage::sync_directory();
    }
    if (o.refused != refusal::none) return false;
    o.seen.customer_changes = customer_changes(r, o.seen.found);
    o.error = check_files(r, o, bills_change);
    if (!o.error.ok() || !o.seen.customer_changes) return o.error.ok();
    // A removed number stays issued even when no record shows it any more.
    if (r.what == action::remove) {
        o.error = storage::keep_customer_number_issued(r.customer);
        if (!o.error.ok()) return false;
    }
    replace_customers(r, customers, o, bills_change, mark_ours, marked);
    return o.error.ok();
}

// Why a restore cannot be made, the files looked at as far as that shows.
refusal restore_refusal(const request& r, outcome& o) {
    if (r.customer < 1) return refusal::never_issued;
    if (storage::status s = look_at_customers(r, o.seen); !s.ok()) {
        o.error = s;
        return refusal::none;
    }
    if (o.seen.records > 0) return refusal::present;
    if (storage::status s = look_at_counter(o.seen); !s.ok()) {
        o.error = s;
        return refusal::none;
    }
    if (o.seen.counter != survey::counter_seen::sound) return refusal::counter_unsound;
    if (r.customer > o.seen.counter_value) return refusal::never_issued;
    if (storage::status s = look_at_bills(r, o.seen); !s.ok()) {
        o.error = s;
        return refusal::none;
    }
    return o.seen.bills == 0 ? refusal::unnamed : refusal::none;
}

// A restore changes the customer file alone, and so needs no mark: the
// customer goes in before the first record of a higher number.
void restore_locked(const request& r, outcome& o) {
    o.refused = restore_refusal(r, o);
    if (o.refused == refusal::present && !r.dry_run) {
        // Back already: perhaps by a restore whose last folder flush failed,
        // which told the clerk to run it again. This run makes it last.
        (void)storage::sync_directory();
    }
    if (o.refused != refusal::none || !o.error.ok()) return;
    o.seen.customer_changes = true;
    if (r.dry_run) return;
    storage::record_rewrite customers(storage::record_reader::copy_block_bytes);
    const storage::customer_image restored = storage::encode(o.seen.found);
    // Opened for writing: a customer file this process may not write is
    // not replaced either.
    o.error = customers.begin(storage::customer_file, storage::customer_rewrite_file,
                              customer_layout::size, O_RDWR);
    if (o.error.ok()) o.error = customers.copy_inserting(customer_layout::number, restored.data());
    if (o.error.ok()) o.error = customers.commit();
    o.customers_replaced = customers.replaced();
}

void correct_locked(const request& r, outcome& o) {
    bool mark_ours = false;
    if (!look_at_mark(r, o, mark_ours)) return;
    if (r.what == action::restore) {
        restore_locked(r, o);
        return;
    }
    if (r.dry_run) {
        survey_only(r, o);
        return;
    }
    bool bills_change = false;
    bool marked = false;
    if (!correct_customers(r, o, bills_change, mark_ours, marked)) return;
    if (bills_change) {
        rewrite_bills(r, o);
    } else if (!o.seen.customer_changes && !mark_ours) {
        // As in rewrite_bills: nothing replaced, the folder flushed.
        o.error = storage::sync_directory();
    }
    if (o.error.ok() && (marked || mark_ours)) unmark(o);
}

}  // namespace

void correct_customer(const request& r, const std::function<void(const outcome&)>& tell) {
    storage::run_locked<outcome>(
        r.dry_run, [&r](outcome& o) { correct_locked(r, o); }, tell);
}

}  // namespace edit
