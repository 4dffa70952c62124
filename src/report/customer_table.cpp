#include "report/customer_table.hpp"

#include <algorithm>
#include <numeric>

namespace report {

bool customer_table::reserve(std::uint64_t records) {
    return fingerprints_.reserve(static_cast<std::size_t>(records));
}

bool customer_table::add_with_number(std::int32_t number, std::uint64_t fingerprint) {
    if (one_more_each_) {
        if (!numbers_.reserve(fingerprints_.capacity())) return false;
        for (std::size_t i = 0; i < size(); ++i) (void)numbers_.push_back(first_ + static_cast<std::int32_t>(i));
        one_more_each_ = false;
    }
    if (!empty() && number <= numbers_[size() - 1]) rising_ = false;
    if (empty() || number > highest_) highest_ = number;
    return numbers_.push_back(number) && fingerprints_.push_back(fingerprint);
}

std::int32_t customer_table::number_at(std::size_t position) const {
    return one_more_each_ ? first_ + static_cast<std::int32_t>(position) : numbers_[position];
}

void customer_table::seal() {
    if (rising_) return;
    by_number_.resize(size());
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Stable, so that the first record of a number comes first.
    std::stable_sort(by_number_.begin(), by_number_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return number_at(a) < number_at(b); });
}

std::size_t customer_table::find_by_number(std::int32_t number) const {
    std::size_t at = none;
    if (rising_) {
        const std::int32_t* found = std::lower_bound(numbers_.begin(), numbers_.end(), number);
        if (found != numbers_.end()) at = static_cast<std::size_t>(found - numbers_.begin());
    } else {
        auto found = std::lower_bound(by_number_.begin(), by_number_.end(), number,
                                      [&](std::uint32_t i, std::int32_t value) { return number_at(i) < value; });
        if (found != by_number_.end()) at = *found;
    }
    return at != none && number_at(at) == number ? at : none;
}

void customer_table::for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat.
    for (std::size_t i = 0; i < by_number_.size();) {
        std::size_t j = i;
        while (j < by_number_.size() && number_at(by_number_[j]) == number_at(by_number_[i])) ++j;
        if (j - i > 1) repeated(number_at(by_number_[i]), j - i);
        i = j;
    }
}

}  // namespace report
