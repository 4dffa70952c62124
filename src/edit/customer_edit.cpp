#include "edit/customer_edit.hpp"

#include <fcntl.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

#include "edit/record_rewrite.hpp"
#include "process/signal_guard.hpp"
#include "storage/coding.hpp"
#include "storage/counter_content.hpp"
#include "storage/counters.hpp"
#include "storage/file.hpp"
#include "storage/folder_lock.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"

namespace edit {
namespace {

namespace bill_layout = storage::bill_layout;
namespace customer_layout = storage::customer_layout;

// A stored name field and the name it should hold agree when the text up
// to the first zero does: bytes after it mean nothing.
bool same_name(const unsigned char* field, const storage::name_field& name) {
    storage::name_field stored;
    std::memcpy(stored.data(), field, stored.size());
    return storage::name_text(stored) == storage::name_text(name);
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
            std::memcpy(image + customer_layout::name, r.name.data(), r.name.size());
            return true;
        case action::reprice:
            storage::encode_fixed32(image + customer_layout::price,
                                    std::bit_cast<std::uint32_t>(r.price));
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
        std::memcpy(image + bill_layout::name, r.name.data(), r.name.size());
    } else if (r.what == action::reprice && r.bills) {
        storage::encode_fixed32(image + bill_layout::price, std::bit_cast<std::uint32_t>(r.price));
    }
    return true;
}

// Every file that will be replaced may be written by this process, before
// the first of them is.
storage::status check_files(const survey& seen) {
    if (seen.customer_changes) {
        if (storage::status s = check_writable(storage::customer_file); !s.ok()) return s;
    }
    if (seen.changing > 0) return check_writable(storage::bill_file);
    return storage::status::success();
}

// A restored customer goes before the first record of a higher number.
rewrite_outcome rewrite_customers(const request& r, const survey& seen) {
    const record_change change = [&](unsigned char* image) { return change_customer(r, image); };
    if (r.what != action::restore) {
        return rewrite_records(storage::customer_file, storage::customer_rewrite_file,
                               customer_layout::size, change);
    }
    const storage::customer_image restored = storage::encode(seen.found);
    const record_insert insert{restored.data(), [&](const unsigned char* image) {
                                   return storage::customer_number_of(image) > r.customer;
                               }};
    return rewrite_records(storage::customer_file, storage::customer_rewrite_file,
                           customer_layout::size, change, &insert);
}

void replace_files(const request& r, outcome& o) {
    if (o.seen.customer_changes) {
        // A removed number stays issued even when no record shows it any more.
        if (r.what == action::remove) {
            o.error = storage::keep_customer_number_issued(r.customer);
            if (!o.error.ok()) return;
        }
        rewrite_outcome c = rewrite_customers(r, o.seen);
        o.customers_replaced = c.replaced;
        o.error = c.error;
        if (!o.error.ok()) return;
    }
    if (o.seen.changing > 0) {
        rewrite_outcome b =
            rewrite_records(storage::bill_file, storage::bill_rewrite_file, bill_layout::size,
                            [&](unsigned char* image) { return change_bill(r, image); });
        o.bills_replaced = b.replaced;
        o.error = b.error;
        return;
    }
    // Nothing left to replace: the folder is flushed all the same, so that
    // a run after one whose last flush failed still makes it last.
    if (!o.seen.customer_changes) o.error = storage::sync_directory();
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

void restore_locked(const request& r, outcome& o) {
    o.refused = restore_refusal(r, o);
    if (o.refused == refusal::present && !r.dry_run) {
        // Back already: perhaps by a restore whose last folder flush failed,
        // which told the clerk to run it again. This run makes it last.
        (void)storage::sync_directory();
    }
    if (o.refused != refusal::none || !o.error.ok()) return;
    o.seen.customer_changes = true;
    // The customer file is the only one replaced, and it may be gone.
    if (!r.dry_run) replace_files(r, o);
}

void correct_locked(const request& r, outcome& o) {
    if (r.what == action::restore) {
        restore_locked(r, o);
        return;
    }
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
    if (o.refused == refusal::no_customer && r.what == action::remove && !r.dry_run) {
        // Gone already: perhaps by a removal whose last folder flush
        // failed, which told the clerk to run it again. This run makes
        // that removal last; it is still refused.
        (void)storage::sync_directory();
    }
    if (o.refused != refusal::none) return;
    o.seen.customer_changes = customer_changes(r, o.seen.found);
    if (r.dry_run) return;
    o.error = check_files(o.seen);
    if (o.error.ok()) replace_files(r, o);
}

}  // namespace

void correct_customer(const request& r, const std::function<void(const outcome&)>& tell) {
    outcome o;
    storage::folder_lock lock;
    o.error = lock.acquire(".", r.dry_run ? storage::folder_lock::kind::shared
                                          : storage::folder_lock::kind::exclusive);
    if (!o.error.ok()) {
        tell(o);
        return;
    }
    // Held once the lock is, so that a wait for it ends at Ctrl-C.
    process::signal_guard held;
    correct_locked(r, o);
    lock.release();
    tell(o);
}

}  // namespace edit
