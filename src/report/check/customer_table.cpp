#include "report/check/customer_table.hpp"

#include <algorithm>
#include <numeric>

namespace report {

bool customer_table::reserve(std::uint64_t records) {
    const auto n = static_cast<std::size_t>(records);
    // Every fingerprint is written; a number only where they do not rise by one.
    return fingerprints_.reserve(n, true) && numbers_.reserve(n);
}

void customer_table::filler::keep_numbers() {
    for (std::size_t i = start_; i < next_; ++i)
        numbers_[i] = first_ + static_cast<std::int32_t>(i - start_);
    one_more_each_ = false;
}

std::int32_t customer_table::number_at(std::size_t position) const {
    return one_more_each_ ? first_ + static_cast<std::int32_t>(position) : numbers_[position];
}

void customer_table::seal(const std::vector<const filler*>& stretches) {
    const filler* before = nullptr;
    for (const filler* s : stretches) {
        size_ = s->next_;
        if (s->empty()) continue;
        const bool after = before == nullptr || s->first_ > before->last_;
        const bool next = before == nullptr ||
                          static_cast<std::int64_t>(s->first_) == before->last_ + std::int64_t{1};
        one_more_each_ = one_more_each_ && s->one_more_each_ && next;
        rising_ = rising_ && s->rising_ && after;
        highest_ = before == nullptr ? s->highest_ : std::max(highest_, s->highest_);
        if (before == nullptr) first_ = s->first_;
        before = s;
    }
    if (one_more_each_) return;
    // Stretches that rose by one each have no numbers stored yet.
    for (const filler* s : stretches) {
        if (!s->one_more_each_) continue;
        for (std::size_t i = s->start_; i < s->next_; ++i) {
            numbers_[i] = s->first_ + static_cast<std::int32_t>(i - s->start_);
        }
    }
    if (rising_) return;
    by_number_.resize(size_);
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Stable, so that the first record of a number comes first.
    std::stable_sort(by_number_.begin(), by_number_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return number_at(a) < number_at(b); });
}

std::size_t customer_table::find_by_number(std::int32_t number) const {
    std::size_t at = none;
    if (rising_) {
        const std::int32_t* end = numbers_.data() + size_;
        const std::int32_t* found = std::lower_bound(numbers_.data(), end, number);
        if (found != end) at = static_cast<std::size_t>(found - numbers_.data());
    } else {
        auto found = std::lower_bound(
            by_number_.begin(), by_number_.end(), number,
            [&](std::uint32_t i, std::int32_t value) { return number_at(i) < value; });
        if (found != by_number_.end()) at = *found;
    }
    return at != none && number_at(at) == number ? at : none;
}

void customer_table::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat; otherwise the index has them side by side.
    for (std::size_t i = 0; i < by_number_.size();) {
        std::size_t j = i;
        while (j < by_number_.size() && number_at(by_number_[j]) == number_at(by_number_[i])) ++j;
        if (j - i > 1) repeated(number_at(by_number_[i]), j - i);
        i = j;
    }
}

}  // namespace report
