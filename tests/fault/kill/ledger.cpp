/*
 * Builds a picture of the data folder from two sources, what the program said and what its files
 * hold, and records a problem wherever they disagree. After each run the batch is noted as tried,
 * the answers update the expected records, and then the files are compared with those. The order
 * matters: customers are read before bills, because a bill is matched against its customer's name
 * and price, and the counters come last, because unconfirmed records found on disk can raise the
 * highest number they must cover.
 */
#include "kill/ledger.hpp"

#include <algorithm>

#include "support/output_text.hpp"
#include "support/program_texts.hpp"

namespace kill_test {
namespace {

using support::contains;

// Gives the first number after the prefix, or nothing when there is none. Were a cut number
// accepted, 123 chopped to 12 would look like a number issued a second time.
std::optional<std::int32_t> number_after(const std::string& text, std::string_view prefix) {
    // A number at the very end may have been cut by the kill; the program
    // always writes more after a confirmation (at least the menu).
    std::vector<std::int64_t> found = support::numbers_after(text, prefix, false);
    if (found.empty()) return std::nullopt;
    return static_cast<std::int32_t>(found.front());
}

bool said_any(const std::vector<said>& sayings, std::string_view words) {
    for (const said& s : sayings) {
        if (contains(s.text, words)) return true;
    }
    return false;
}

// Compares counts rather than looking for one text, so an expected error cannot hide another in
// the same answer: two error marks with one unknown customer give 2 > 1, which is reported.
bool has_unexpected_error(const std::string& text) {
    // The texts of a number that names nothing are the only errors expected.
    std::size_t errors = support::count(text, texts::error_mark);
    std::size_t expected = support::count(text, texts::no_customer) + support::count(text, texts::no_bill) +
                           support::count(text, texts::no_such_bill);
    return errors > expected;
}

}  // namespace

// Includes records found on disk without a confirmation, so later batches can use those too. The
// maps are ordered, so both lists come out ascending.
known_numbers ledger::known() const {
    known_numbers k;
    for (const auto& [id, rec] : customers_) k.customers.push_back(id);
    for (const auto& [id, rec] : bills_) k.bills.push_back(id);
    return k;
}

void ledger::problem(const std::string& what) { problems_.push_back(run_ + ": " + what); }

// Each saying's action pointer must be set and still valid here, since it is followed without a
// check; no pointer is kept after the call.
void ledger::after_run(const std::vector<action>& batch, const std::vector<said>& sayings,
                       const support::folder_snapshot& files, bool clean_end) {
    // Noted before any file is read, for the whole batch, so that a record stored by an action
    // whose confirmation is missing can still be recognised.
    for (const action& a : batch) {
        if (a.kind == action::add_customer) tried_customers_[a.name] = a.price;
        if (a.kind == action::generate_bill) tried_bills_.insert({a.cid, a.unit});
    }
    read_answers(sayings);
    if (clean_end) {
        for (const said& s : sayings) {
            if (has_unexpected_error(s.text)) problem("a run without faults wrote an error:" + s.text);
        }
    }
    // Taken from the sayings, not the batch: a deletion the run did not reach cannot excuse a
    // missing bill.
    std::set<std::int32_t> deleting;
    for (const said& s : sayings) {
        if (s.act->kind == action::delete_bill) deleting.insert(s.act->bill);
    }
    auto find = [&](const char* name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second.bytes;
    };
    // A torn record left at the end of a file is tolerated until the next
    // store into that file, which must cut it off: whole records only after.
    auto whole_after_store = [&](const char* name, std::size_t size, bool stored) {
        std::optional<std::string> bytes = find(name);
        // If a record took 40 bytes, a file of 120 would pass and one of 130 would leave 10 over.
        // A missing file is passed over here.
        if (stored && bytes && bytes->size() % size != 0) {
            problem(std::string(name) + " still ends in a partial record after a confirmed store");
        }
    };
    whole_after_store("cust.txt", support::customer_size, said_any(sayings, texts::customer_number_is));
    whole_after_store("bill1.txt", support::bill_size,
                      said_any(sayings, texts::bill_number_is) || said_any(sayings, texts::deleted_end));
    read_customers(find("cust.txt"));
    read_bills(find("bill1.txt"), deleting);
    read_counter("cus.txt", find("cus.txt"), customer_counter_, top_customer_);
    read_counter("bi.txt", find("bi.txt"), bill_counter_, top_bill_);
}

void ledger::read_answers(const std::vector<said>& sayings) {
    for (const said& s : sayings) {
        const action& a = *s.act;
        const std::string& text = s.text;
        switch (a.kind) {
            case action::add_customer:
                if (auto n = number_after(text, texts::customer_number_is)) {
                    // Numbers may skip but must rise: after 7, 9 is accepted while 7 or 5 is
                    // reported. The top starts at 0, so the first number must be positive.
                    if (*n <= top_customer_ || customers_.count(*n) != 0) {
                        problem("customer number " + std::to_string(*n) + " was issued again");
                    }
                    customers_[*n] = {a.name, *n, a.price};
                    confirmed_customers_.insert(*n);
                    top_customer_ = std::max(top_customer_, *n);
                }
                break;
            case action::generate_bill:
                if (auto n = number_after(text, texts::bill_number_is)) {
                    if (*n <= top_bill_ || bills_.count(*n) != 0) {
                        problem("bill number " + std::to_string(*n) + " was issued again");
                    }
                    auto c = customers_.find(a.cid);
                    if (c == customers_.end()) {
                        problem("a bill was made for customer " + std::to_string(a.cid) +
                                ", who is not registered");
                    } else {
                        // The action carries only the customer number and units, so name and price
                        // come from the customer's record; a customer registered earlier in the
                        // same run is already there.
                        bills_[*n] = {*n, a.cid, c->second.name, c->second.price, a.unit};
                        confirmed_bills_.insert(*n);
                    }
                    top_bill_ = std::max(top_bill_, *n);
                } else if (contains(text, texts::no_customer) &&
                           confirmed_customers_.count(a.cid) != 0) {
                    problem("confirmed customer " + std::to_string(a.cid) + " was not found");
                }
                break;
            case action::display_bill: {
                auto b = bills_.find(a.bill);
                // The customer must match too: bill 5 of customer 2, asked for with customer 3,
                // counts as not stored, so showing it is the mistake and refusing it is right.
                bool stored = b != bills_.end() && b->second.cid == a.cid;
                if (contains(text, texts::no_bill) && stored &&
                    confirmed_bills_.count(a.bill) != 0) {
                    problem("confirmed bill " + std::to_string(a.bill) + " was not found");
                }
                // The newline after the name keeps a longer name from passing: a line for "Anna"
                // does not match "Ann".
                if (contains(text, texts::line_id) &&
                    (!stored || !contains(text, std::string(texts::line_name) + b->second.name + "\n"))) {
                    problem("bill " + std::to_string(a.bill) + " was shown wrongly:" + text);
                }
                break;
            }
            case action::delete_bill:
                if (contains(text, texts::deleted_end)) {
                    deleted_.insert(a.bill);
                    gone_bills_.insert(a.bill);
                    bills_.erase(a.bill);
                } else if (contains(text, texts::no_such_bill) &&
                           bills_.count(a.bill) != 0) {
                    problem("bill " + std::to_string(a.bill) + ", on disk, was not found to delete");
                }
                break;
        }
    }
}

// Confirmations of this run are already in customers_, so a registration confirmed just now also
// needs the file to exist.
void ledger::read_customers(const std::optional<std::string>& bytes) {
    if (!bytes) {
        if (!customers_.empty()) problem("cust.txt is gone");
        return;
    }
    std::set<std::int32_t> in_file;
    for (const support::customer_rec& c : support::customers_in(*bytes)) {
        if (!in_file.insert(c.id).second) problem("customer number " + std::to_string(c.id) + " is stored twice");
        auto known = customers_.find(c.id);
        if (known != customers_.end()) {
            if (!(known->second == c)) problem("customer " + std::to_string(c.id) + " changed on disk");
            continue;
        }
        auto tried = tried_customers_.find(c.name);
        // The name alone is not enough; the price must equal the one last tried under that name.
        if (tried == tried_customers_.end() || tried->second != c.price) {
            problem("cust.txt holds a record nobody registered (a misplaced or torn record?): \"" +
                    c.name + "\" " + std::to_string(c.id));
            continue;
        }
        // Stored, but the kill came before the confirmation was seen.
        customers_[c.id] = c;
        top_customer_ = std::max(top_customer_, c.id);
    }
    for (const auto& [id, rec] : customers_) {
        if (in_file.count(id) == 0) problem("customer " + std::to_string(id) + " is lost");
    }
}

void ledger::read_bills(const std::optional<std::string>& bytes,
                        const std::set<std::int32_t>& deleting) {
    if (!bytes) {
        if (bill_file_seen_) problem("bill1.txt is gone");
        return;
    }
    bill_file_seen_ = true;
    std::set<std::int32_t> in_file;
    for (const support::bill_rec& b : support::bills_in(*bytes)) {
        if (!in_file.insert(b.id).second) problem("bill number " + std::to_string(b.id) + " is stored twice");
        // Must come before the match against tried bills: a deleted bill is no longer in bills_,
        // but its customer and units are still among those tried, so it would be taken in as new.
        if (gone_bills_.count(b.id) != 0) {
            problem("deleted bill " + std::to_string(b.id) + " is back");
            continue;
        }
        auto known = bills_.find(b.id);
        if (known != bills_.end()) {
            if (!(known->second == b)) problem("bill " + std::to_string(b.id) + " changed on disk");
            continue;
        }
        auto c = customers_.find(b.cid);
        // The customer is looked up before its fields are compared, so a bill naming an unknown
        // customer is rejected without following an end iterator.
        bool tried = tried_bills_.count({b.cid, b.unit}) != 0 && c != customers_.end() &&
                     c->second.name == b.name && c->second.price == b.price;
        if (!tried) {
            problem("bill1.txt holds a record nobody made (a misplaced or torn record?): bill " +
                    std::to_string(b.id));
            continue;
        }
        bills_[b.id] = b;
        top_bill_ = std::max(top_bill_, b.id);
    }
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns
    // and steps forward itself otherwise.
    for (auto it = bills_.begin(); it != bills_.end();) {
        if (in_file.count(it->first) != 0) {
            ++it;
        } else if (deleting.count(it->first) != 0) {
            // Deleted by a run that was killed before it could say so.
            gone_bills_.insert(it->first);
            it = bills_.erase(it);
        } else {
            problem("bill " + std::to_string(it->first) + " is lost");
            ++it;
        }
    }
}

// last refers to the ledger's own field for this counter and stays unset until a value is first
// read, so until then a missing file is accepted. Unreadable contents leave the earlier value in
// place for the next run's comparison.
void ledger::read_counter(const std::string& name, const std::optional<std::string>& bytes,
                          std::optional<std::int32_t>& last, std::int32_t highest) {
    if (!bytes) {
        if (last) problem(name + " is gone");
        return;
    }
    std::optional<std::int32_t> value = support::counter_in(*bytes);
    if (!value) {
        problem(name + " holds \"" + *bytes + "\", not a counter");
        return;
    }
    if (last && *value < *last) problem(name + " went back from " + std::to_string(*last) + " to " + *bytes);
    // The counter may run ahead of the records but not behind: with 12 already out, 12 or 13
    // passes and 11 is reported.
    if (*value < highest) problem(name + " is " + *bytes + ", below number " + std::to_string(highest) + " already out");
    last = value;
}

}  // namespace kill_test
