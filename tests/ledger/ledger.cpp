/*
 * Keeps the test's own account of the customers, bills and numbers that should exist, and checks
 * the sessions of each round, and the files they leave, against it. read_typed_session rebuilds
 * from output and keys which action each stretch of output belongs to. after_round goes through
 * stores, displays, deletions and then the files, because later steps judge by what earlier ones
 * recorded. Records, highest numbers and deletions carry over between rounds. A mismatch is added
 * to problems_ and the checks go on, so one round can yield several.
 */
#include "ledger/ledger.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "support/output_text.hpp"
#include "support/program_texts.hpp"

namespace session_ledger {
namespace {

using support::contains;

// Only the first number counts; an empty result means that no confirmation was seen, which does
// not prove that nothing was stored.
std::optional<std::int32_t> number_after(const std::string& text, std::string_view prefix) {
    // A number at the very end may have been cut by a kill; the program
    // always writes more after a confirmation (at least the menu).
    std::vector<std::int64_t> found = support::numbers_after(text, prefix, false);
    if (found.empty()) return std::nullopt;
    return static_cast<std::int32_t>(found.front());
}

// Each expected text is taken to carry one error mark: two marks with one unknown customer give 2
// > 1, so the second mark is an unexpected error.
bool has_unexpected_error(const std::string& text) {
    // The texts of a number that names nothing are the only errors expected.
    std::size_t errors = support::count(text, texts::error_mark);
    std::size_t expected = support::count(text, texts::no_customer) +
                           support::count(text, texts::no_bill) +
                           support::count(text, texts::no_such_bill);
    return errors > expected;
}

bool is_deletion(const said& s) {
    return s.act->kind == action::delete_bill;
}

// A deletion whose outcome the output does not tell: a kill cut it short.
bool unsettled(const said& s) {
    return is_deletion(s) && !contains(s.text, texts::deleted_end) &&
           !contains(s.text, texts::no_such_bill);
}

}  // namespace

// Each entry points into actions, so the session must outlive the result and its actions must not
// be added to meanwhile. texts must hold one entry per action, as read_typed_session leaves it.
std::vector<said> typed_session::sayings() const {
    std::vector<said> out;
    for (std::size_t i = 0; i < actions.size(); ++i) out.push_back({&actions[i], texts[i]});
    return out;
}

typed_session read_typed_session(const std::string& output, const std::string& keys) {
    enum class asks { login, menu, name, price, customer, units, bill_to_show, bill_to_delete };
    static constexpr std::pair<std::string_view, asks> prompts[] = {
        {texts::user_prompt, asks::login},
        {texts::password_prompt, asks::login},
        {texts::menu, asks::menu},
        {texts::name_prompt, asks::name},
        {texts::price_prompt, asks::price},
        {texts::customer_prompt, asks::customer},
        {texts::units_prompt, asks::units},
        {texts::show_prompt, asks::bill_to_show},
        {texts::delete_prompt, asks::bill_to_delete},
    };
    std::vector<std::string> lines;
    // Only lines closed by a line end count; a last piece without one is dropped.
    for (std::size_t at = 0, end; (end = keys.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(keys.substr(at, end - at));
    }
    // The next place each prompt shows, found again only once passed.
    std::size_t next[std::size(prompts)];
    // A prompt that does not show again is at npos, the largest value, so it loses to any prompt
    // that still does.
    for (std::size_t p = 0; p < std::size(prompts); ++p) next[p] = output.find(prompts[p].first);

    typed_session session;
    std::vector<std::size_t> starts;
    std::size_t line = 0;
    bool acting = false;  // the last menu answer began an action
    // Looked up afresh for each answer, because adding an action may move the others and leave an
    // older pointer dangling.
    auto current = [&]() -> action* { return acting ? &session.actions.back() : nullptr; };
    auto number = [](const std::string& text) {
        return static_cast<std::int32_t>(std::atol(text.c_str()));
    };
    for (;;) {
        std::size_t p = 0;
        for (std::size_t q = 1; q < std::size(prompts); ++q) {
            if (next[q] < next[p]) p = q;
        }
        // Output may end before the keys do, after a kill for instance, and a last prompt may have
        // had no line typed for it; either way the pairing is over.
        if (next[p] == std::string::npos || line == lines.size()) break;
        const std::size_t shown_end = next[p] + prompts[p].first.size();
        // Only the prompt just passed is searched for again, from its own end onward; the
        // positions of the others still hold.
        next[p] = output.find(prompts[p].first, shown_end);
        const std::string& typed = lines[line++];
        switch (prompts[p].second) {
            case asks::login:
                break;
            case asks::menu:
                // The reverse of action::choice: '3' gives kind 2, display_bill. Any other answer,
                // the exit included, clears acting, so that answers to later prompts cannot change
                // an action already finished.
                acting = typed.size() == 1 && typed[0] >= '1' && typed[0] <= '4';
                if (acting) {
                    session.actions.emplace_back();
                    session.actions.back().kind = static_cast<action::kind_t>(typed[0] - '1');
                    starts.push_back(shown_end);
                } else {
                    ++session.other_choices;
                }
                break;
            case asks::name:
                if (action* a = current()) a->name = typed;
                break;
            case asks::price:
                if (action* a = current()) {
                    a->price_text = typed;
                    // The typed text is converted to a float just as the price table's values are,
                    // so "7.3" equals 7.3f in the exact comparisons later on.
                    a->price = std::strtof(typed.c_str(), nullptr);
                }
                break;
            case asks::customer:
                if (action* a = current()) a->cid = number(typed);
                break;
            case asks::units:
                if (action* a = current()) a->unit = number(typed);
                break;
            case asks::bill_to_show:
            case asks::bill_to_delete:
                if (action* a = current()) a->bill = number(typed);
                break;
        }
    }
    // An action's text starts right after the menu prompt that chose it and ends after the menu
    // prompt that chose the next, so it includes the menu shown in between. The last action gets
    // the rest of the output. Each start was pushed together with its action, which keeps texts
    // and actions in step.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::size_t end = output.size();
        if (i + 1 < starts.size()) end = starts[i + 1];
        session.texts.push_back(output.substr(starts[i], end - starts[i]));
    }
    return session;
}

known_numbers ledger::known() const {
    known_numbers k;
    for (const auto& [id, rec] : customers_) k.customers.push_back(id);
    for (const auto& [id, rec] : bills_) k.bills.push_back(id);
    return k;
}

std::size_t ledger::count(fault kind) const {
    return static_cast<std::size_t>(std::count_if(
        problems_.begin(), problems_.end(), [&](const problem& p) { return p.kind == kind; }));
}

void ledger::report(fault kind, const std::string& what) {
    problems_.push_back({kind, round_ + ": " + what});
}

void ledger::after_round(const std::vector<session_record>& sessions,
                         const support::folder_snapshot& files) {
    // Built before read_stores raises the highest numbers. The sessions are read one after
    // another, yet their numbers may interleave: if one got 12 and 14 and another 13, then 13 must
    // be judged against the highest from before the round, not against 14.
    round_start start{bills_, top_customer_, top_bill_, {}, {}, {}, true};
    for (const session_record& session : sessions) {
        start.every_session_clean = start.every_session_clean && session.clean_end;
        for (const said& s : session.sayings) {
            const action& a = *s.act;
            // Attempts are noted whether confirmed or not, so that read_customers and read_bills
            // can recognise a record whose confirmation was never seen.
            if (a.kind == action::add_customer) tried_customers_[a.name] = a.price;
            if (a.kind == action::generate_bill) tried_bills_.insert({a.cid, a.unit});
            if (!is_deletion(s)) continue;
            // Every attempt goes into deletions_tried; the other two sets split off those that
            // were confirmed and those whose outcome is unknown. An attempt answered with "no such
            // bill" is in neither of them.
            start.deletions_tried.insert(a.bill);
            if (contains(s.text, texts::deleted_end)) start.deletions_confirmed.insert(a.bill);
            if (unsettled(s)) start.deletions_unsettled.insert(a.bill);
        }
    }

    // Every store of the round first: a deletion can only follow its bill.
    std::set<std::int32_t> round_customers, round_bills;
    // The two sets of numbers are shared by all sessions of the round, so a number given to two
    // different sessions is caught as well.
    for (const session_record& session : sessions) {
        read_stores(session.sayings, start, round_customers, round_bills);
    }
    for (const session_record& session : sessions) read_displays(session.sayings, start);
    for (const session_record& session : sessions)
        read_deletions(session.sayings, start, round_bills);
    for (const session_record& session : sessions) {
        // A session that did not end cleanly may have written errors because of what cut it short,
        // so its errors are not held against it.
        if (!session.clean_end) continue;
        for (const said& s : session.sayings) {
            if (has_unexpected_error(s.text))
                report(fault::error_text, "a session without faults wrote an error:" + s.text);
        }
    }

    auto find = [&](const char* name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second.bytes;
    };
    auto said_any = [&](std::string_view words) {
        for (const session_record& session : sessions) {
            for (const said& s : session.sayings) {
                if (contains(s.text, words)) return true;
            }
        }
        return false;
    };
    // A torn record left at the end of a file is tolerated until the next
    // store into that file, which must cut it off: whole records only after.
    auto whole_after_store = [&](const char* name, std::size_t size, bool stored) {
        // With a record size of 28, a file of 70 bytes holds two whole records and 14 bytes of a
        // torn one: 70 % 28 is 14. Without a confirmed store in this round that is accepted.
        std::optional<std::string> bytes = find(name);
        if (stored && bytes && bytes->size() % size != 0) {
            report(fault::other,
                   std::string(name) + " still ends in a partial record after a confirmed store");
        }
    };
    whole_after_store("cust.txt", support::customer_size, said_any(texts::customer_number_is));
    // For bill1.txt a confirmed deletion counts as a store too.
    whole_after_store("bill1.txt", support::bill_size,
                      said_any(texts::bill_number_is) || said_any(texts::deleted_end));
    // Customers come before bills, because read_bills checks an unconfirmed bill against its
    // customer's record. The counters come last, because both readers may raise the highest
    // numbers that the counters must have reached.
    read_customers(find("cust.txt"));
    read_bills(find("bill1.txt"), start.deletions_unsettled);
    read_counter("cus.txt", find("cus.txt"), customer_counter_, top_customer_);
    read_counter("bi.txt", find("bi.txt"), bill_counter_, top_bill_);
}

// Enters each confirmed customer and bill into the ledger, in the order of the sessions and of the
// actions in them. A bill needs its customer to be entered already, either before this round or
// earlier in this pass.
void ledger::read_stores(const std::vector<said>& sayings, const round_start& start,
                         std::set<std::int32_t>& round_customers,
                         std::set<std::int32_t>& round_bills) {
    for (const said& s : sayings) {
        const action& a = *s.act;
        if (a.kind == action::add_customer) {
            std::optional<std::int32_t> n = number_after(s.text, texts::customer_number_is);
            if (!n) continue;
            // With 12 as the highest before the round, another 12 fails the first test, and a
            // second 13 within the round fails the insert.
            if (*n <= start.top_customer || !round_customers.insert(*n).second) {
                report(fault::issued_twice,
                       "customer number " + std::to_string(*n) + " was issued again");
            }
            customers_[*n] = {a.name, *n, a.price};
            confirmed_customers_.insert(*n);
            top_customer_ = std::max(top_customer_, *n);
        } else if (a.kind == action::generate_bill) {
            std::optional<std::int32_t> n = number_after(s.text, texts::bill_number_is);
            if (!n) {
                // Only a customer whose confirmation was seen counts as lost here; one known
                // merely from its record on disk is not in confirmed_customers_.
                if (contains(s.text, texts::no_customer) &&
                    confirmed_customers_.count(a.cid) != 0) {
                    report(fault::lost,
                           "confirmed customer " + std::to_string(a.cid) + " was not found");
                }
                continue;
            }
            if (*n <= start.top_bill || !round_bills.insert(*n).second) {
                report(fault::issued_twice,
                       "bill number " + std::to_string(*n) + " was issued again");
            }
            auto c = customers_.find(a.cid);
            if (c == customers_.end()) {
                report(fault::other, "a bill was made for customer " + std::to_string(a.cid) +
                                         ", who is not registered");
            } else {
                // The bill takes over the customer's name and price, since read_bills later
                // compares the whole record with the one on disk.
                bills_[*n] = {*n, a.cid, c->second.name, c->second.price, a.unit};
                confirmed_bills_.insert(*n);
            }
            // Raised even if the bill was reported, because the number is out and must not come
            // again.
            top_bill_ = std::max(top_bill_, *n);
        }
    }
}

// Judges each display by the bills from before the round, and takes a refusal as a loss only if no
// session of the round tried to delete that bill, since the order between sessions is not known.
void ledger::read_displays(const std::vector<said>& sayings, const round_start& start) {
    std::set<std::int32_t> deleted_here;  // by this session, so far
    for (const said& s : sayings) {
        const action& a = *s.act;
        // Noted while walking the actions in order, so only a deletion earlier in the same session
        // makes a later display wrong.
        if (a.kind == action::delete_bill && contains(s.text, texts::deleted_end))
            deleted_here.insert(a.bill);
        if (a.kind != action::display_bill) continue;
        auto b = start.bills.find(a.bill);
        // The customer must match too: bill 5 of customer 3, asked for with customer 4, counts as
        // not stored, so a refusal is right and showing it is wrong.
        bool stored = b != start.bills.end() && b->second.cid == a.cid;
        if (contains(s.text, texts::no_bill) && stored && confirmed_bills_.count(a.bill) != 0 &&
            start.deletions_tried.count(a.bill) == 0) {
            report(fault::lost, "confirmed bill " + std::to_string(a.bill) + " was not found");
        }
        // b may be the end iterator when stored is false; testing !stored first keeps b->second
        // from being read then.
        if (contains(s.text, texts::line_id) &&
            (!stored || deleted_here.count(a.bill) != 0 ||
             !contains(s.text, std::string(texts::line_name) + b->second.name + "\n"))) {
            report(fault::other, "bill " + std::to_string(a.bill) + " was shown wrongly:" + s.text);
        }
    }
}

// Moves confirmed deletions out of bills_ and into gone_bills_, and questions refusals. Unsettled
// ones match neither branch and wait for read_bills, which decides by what the file holds.
void ledger::read_deletions(const std::vector<said>& sayings, const round_start& start,
                            const std::set<std::int32_t>& round_bills) {
    for (const said& s : sayings) {
        if (!is_deletion(s)) continue;
        const std::int32_t n = s.act->bill;
        const std::string number = std::to_string(n);
        // Each confirmation line stands for one removed record, so two lines for one deletion mean
        // that the number was stored twice.
        if (std::size_t lines = support::count(s.text, texts::deleted_end); lines != 0) {
            if (lines > 1)
                report(fault::stored_twice, "one deletion removed " + std::to_string(lines) +
                                                " bills numbered " + number);
            // deleted_ is kept across rounds, so a second confirmation is caught however much
            // later it comes.
            if (!deleted_.insert(n).second)
                report(fault::deleted_twice,
                       "the deletion of bill " + number + " was confirmed twice");
            // A session that was cut short may have stored a bill without confirming it, and
            // another may then have deleted it. Only when all sessions ended cleanly is an unknown
            // number surely wrong.
            if (start.bills.count(n) == 0 && round_bills.count(n) == 0 &&
                start.every_session_clean) {
                report(fault::other, "bill " + number + ", which nobody made, was deleted");
            }
            gone_bills_.insert(n);
            // The refusal is a loss only if the bill existed before the round and no other
            // deletion, confirmed or unsettled, can have removed it first.
            bills_.erase(n);
        } else if (contains(s.text, texts::no_such_bill) && start.bills.count(n) != 0 &&
                   start.deletions_confirmed.count(n) == 0 &&
                   start.deletions_unsettled.count(n) == 0) {
            report(fault::lost, "bill " + number + ", on disk, was not found to delete");
        }
    }
}

// Compares cust.txt with the ledger in both directions: each record in the file must be known or
// have been tried, and each known customer must be in the file. A missing file is accepted as long
// as no customer is known.
void ledger::read_customers(const std::optional<std::string>& bytes) {
    if (!bytes) {
        if (!customers_.empty()) report(fault::lost, "cust.txt is gone");
        return;
    }
    std::set<std::int32_t> in_file;
    for (const support::customer_rec& c : support::customers_in(*bytes)) {
        if (!in_file.insert(c.id).second) {
            report(fault::stored_twice,
                   "customer number " + std::to_string(c.id) + " is stored twice");
        }
        auto known = customers_.find(c.id);
        if (known != customers_.end()) {
            if (!(known->second == c))
                report(fault::other, "customer " + std::to_string(c.id) + " changed on disk");
            continue;
        }
        auto tried = tried_customers_.find(c.name);
        // Name and price must both match an attempt. The number cannot be checked here, as without
        // a confirmation nobody was told it.
        if (tried == tried_customers_.end() || tried->second != c.price) {
            report(fault::other,
                   "cust.txt holds a record nobody registered (a misplaced or torn record?): \"" +
                       c.name + "\" " + std::to_string(c.id));
            continue;
        }
        // Stored, but a kill came before the confirmation was seen.
        customers_[c.id] = c;
        top_customer_ = std::max(top_customer_, c.id);
    }
    // A lost customer stays in customers_, so it is reported again after each round in which it is
    // still missing.
    for (const auto& [id, rec] : customers_) {
        if (in_file.count(id) == 0)
            report(fault::lost, "customer " + std::to_string(id) + " is lost");
    }
}

void ledger::read_bills(const std::optional<std::string>& bytes,
                        const std::set<std::int32_t>& unsettled) {
    if (!bytes) {
        // Once seen, the file must stay, even if every bill in it has been deleted since.
        if (bill_file_seen_) report(fault::lost, "bill1.txt is gone");
        return;
    }
    bill_file_seen_ = true;
    std::set<std::int32_t> in_file;
    for (const support::bill_rec& b : support::bills_in(*bytes)) {
        if (!in_file.insert(b.id).second) {
            report(fault::stored_twice, "bill number " + std::to_string(b.id) + " is stored twice");
        }
        // This has to come before the test of attempts: a deleted bill that is back still matches
        // the customer and units once tried, and would be entered as a new bill.
        if (gone_bills_.count(b.id) != 0) {
            report(fault::deletion_undone, "deleted bill " + std::to_string(b.id) + " is back");
            continue;
        }
        auto known = bills_.find(b.id);
        if (known != bills_.end()) {
            if (!(known->second == b))
                report(fault::other, "bill " + std::to_string(b.id) + " changed on disk");
            continue;
        }
        auto c = customers_.find(b.cid);
        // An unconfirmed bill is accepted if its customer and units were asked for together and it
        // carries that customer's name and price.
        bool tried = tried_bills_.count({b.cid, b.unit}) != 0 && c != customers_.end() &&
                     c->second.name == b.name && c->second.price == b.price;
        if (!tried) {
            report(fault::other,
                   "bill1.txt holds a record nobody made (a misplaced or torn record?): bill " +
                       std::to_string(b.id));
            continue;
        }
        bills_[b.id] = b;
        top_bill_ = std::max(top_bill_, b.id);
    }
    // erase returns the next entry, so the iterator is advanced only in the branches that keep the
    // bill. A bill whose deletion is unsettled but which is still in the file simply stays known.
    for (auto it = bills_.begin(); it != bills_.end();) {
        if (in_file.count(it->first) != 0) {
            ++it;
        } else if (unsettled.count(it->first) != 0) {
            // Deleted by a session that was killed before it could say so.
            gone_bills_.insert(it->first);
            it = bills_.erase(it);
        } else {
            report(fault::lost, "bill " + std::to_string(it->first) + " is lost");
            ++it;
        }
    }
}

// A counter may never go back, nor be below the highest number given out. It may be above it: with
// 41 the highest known, 42 passes, as a kill can come between the counter's step and the record;
// 40 is reported.
void ledger::read_counter(const std::string& name, const std::optional<std::string>& bytes,
                          std::optional<std::int32_t>& last, std::int32_t highest) {
    if (!bytes) {
        // A missing counter matters only after one has been read, since last is empty until then.
        if (last) report(fault::counter_behind, name + " is gone");
        return;
    }
    std::optional<std::int32_t> value = support::counter_in(*bytes);
    if (!value) {
        report(fault::other, name + " holds \"" + *bytes + "\", not a counter");
        return;
    }
    if (last && *value < *last) {
        report(fault::counter_behind,
               name + " went back from " + std::to_string(*last) + " to " + *bytes);
    }
    if (*value < highest) {
        report(fault::counter_behind, name + " is " + *bytes + ", below number " +
                                          std::to_string(highest) + " already out");
    }
    // Set even after a report, so the next round is measured from what the file holds now and one
    // step back is reported as such only once.
    last = value;
}

}  // namespace session_ledger
