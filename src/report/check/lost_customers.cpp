/*
 * Gathers bills under the customer they name, within fixed limits, and puts them into one phrase.
 * What add finds no room for is only counted, and listing gives those counts after the customers
 * and bills it names.
 */
#include "report/check/lost_customers.hpp"

#include <algorithm>

namespace report {
namespace {

// "7", "7 and 9", "7, 9 and 12", "7, 9, 12 and 2 more"
std::string bill_list(const std::vector<std::int32_t>& bills, std::uint64_t more) {
    std::string text;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        if (i > 0) text += i + 1 == bills.size() && more == 0 ? " and " : ", ";
        text += std::to_string(bills[i]);
    }
    if (more > 0) text += " and " + std::to_string(more) + " more";
    return text;
}

}  // namespace

void lost_customers::add(std::int32_t customer, std::int32_t bill) {
    auto known = std::find_if(shown_.begin(), shown_.end(),
                              [&](const lost& l) { return l.customer == customer; });
    if (known == shown_.end()) {
        // Once ten customers are kept, a bill of any other is counted without its customer, so the
        // closing words of the listing can give a number of bills but not of customers.
        if (shown_.size() == shown_customers) {
            ++more_bills_;
            return;
        }
        shown_.push_back({customer, {}, 0});
        // push_back may move the elements, which would leave the old iterator invalid, so it is
        // taken again.
        known = shown_.end() - 1;
    }
    if (known->bills.size() < shown_bills) {
        known->bills.push_back(bill);
    } else {
        ++known->more_bills;
    }
}

std::string lost_customers::listing() const {
    std::string text;
    for (const lost& l : shown_) {
        if (!text.empty()) text += ", ";
        // The singular needs both tests: one bill kept and none beyond it.
        const bool one = l.bills.size() == 1 && l.more_bills == 0;
        text += "customer " + std::to_string(l.customer) + (one ? " (bill " : " (bills ") +
                bill_list(l.bills, l.more_bills) + ")";
    }
    if (more_bills_ > 0) {
        text += ", and " + std::to_string(more_bills_) + (more_bills_ == 1 ? " bill" : " bills") +
                " of others";
    }
    return text;
}

}  // namespace report
