/*
 * Gives each customer number in a sheet's bills a place, counted from 0 in rising order, and marks
 * in one scan which are registered. The constructor fills either by_distance_ or wanted_, and
 * place_of searches whichever was filled. The chains of rows are linked last because they need the
 * places. What registered and all_registered answer holds only after scan.
 */
#include "import/customer_lookup.hpp"

#include <algorithm>

#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace import {

customer_lookup::customer_lookup(const std::vector<bill_row>& rows) {
    if (rows.empty()) return;
    const auto [lowest, highest] = std::minmax_element(
        rows.begin(), rows.end(),
        [](const bill_row& a, const bill_row& b) { return a.customer < b.customer; });
    low_ = lowest->customer;
    high_ = highest->customer;
    // Widened before subtracting: the full range of std::int32_t spans 4294967296 numbers, too
    // many for 32 bits.
    const auto span = static_cast<std::uint64_t>(std::int64_t{high_} - low_) + 1;
    std::size_t places = 0;
    // Ten rows naming customers from 1 to 40 span 40 and get the table; from 1 to 41 they are
    // sorted instead.
    if (span <= 4 * static_cast<std::uint64_t>(rows.size())) {
        by_distance_.assign(span, 0);
        for (const bill_row& b : rows) by_distance_[distance(b.customer)] = 1;
        // Marks become places + 1: customers 5, 7 and 8 turn 1, 0, 1, 1 into 1, 0, 2, 3.
        for (std::uint32_t& p : by_distance_)
            if (p != 0) p = static_cast<std::uint32_t>(++places);
    } else {
        for (const bill_row& b : rows) wanted_.push_back(b.customer);
        std::sort(wanted_.begin(), wanted_.end());
        wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
        places = wanted_.size();
    }
    first_row_.assign(places, no_row);
    registered_.assign(places, false);
    link_rows(rows);
}

// From the last row back, so that each place's rows come in sheet order.
void customer_lookup::link_rows(const std::vector<bill_row>& rows) {
    next_row_.resize(rows.size());
    for (std::size_t i = rows.size(); i-- > 0;) {
        std::size_t& first = first_row_[place_of(rows[i].customer)];
        next_row_[i] = first;
        first = i + 1;
    }
}

std::size_t customer_lookup::place_of(std::int32_t number) const {
    if (first_row_.empty() || number < low_ || number > high_) return none;
    // A number not named holds 0, and 0 - 1 wraps round to none.
    if (!by_distance_.empty()) return std::size_t{by_distance_[distance(number)]} - 1;
    const auto at = std::lower_bound(wanted_.begin(), wanted_.end(), number);
    return at != wanted_.end() && *at == number ? static_cast<std::size_t>(at - wanted_.begin())
                                                : none;
}

storage::status customer_lookup::scan(const take_fn& take) {
    missing_ = size();
    return storage::scan_records(
        storage::customer_file, storage::customer_layout::size, [&](const unsigned char* image) {
            const std::size_t place = place_of(storage::customer_number_of(image));
            // A later record of the same number is passed over, so missing_ falls once for each
            // customer.
            if (place == none || registered_[place]) return false;
            registered_[place] = true;
            for (std::size_t row = first_row_[place]; row != no_row; row = next_row_[row - 1])
                take(row - 1, image);
            return --missing_ == 0;
        });
}

}  // namespace import
