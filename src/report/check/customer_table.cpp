/*
 * Finds customers by number in the cheapest form the order of the numbers allows. add starts out
 * keeping just the first, last and highest number, and goes over to a full list at the first step
 * that is not plus one; seal sorts an index if the numbers also failed to rise. find and
 * for_each_repeat rely on that index, so they belong after seal.
 */
#include "report/check/customer_table.hpp"

#include <algorithm>
#include <numeric>

#include "storage/coding.hpp"
#include "storage/records.hpp"

namespace report {

std::int32_t customer_table::number_at(std::size_t position) const {
    if (!one_more_each_) return numbers_[position];
    return static_cast<std::int32_t>(first_ + static_cast<std::int64_t>(position));
}

// From here on every number is kept; the ones so far are filled in.
void customer_table::keep_numbers() {
    numbers_.reserve(fingerprints_.capacity());
    // number_at still counts from first_ here, so the flag is cleared only afterwards.
    for (std::size_t i = 0; i < fingerprints_.size(); ++i) numbers_.push_back(number_at(i));
    one_more_each_ = false;
}

void customer_table::add(const unsigned char* image) {
    const std::int32_t number = storage::customer_number_of(image);
    if (fingerprints_.empty()) {
        first_ = number;
        highest_ = number;
    } else {
        // The sum is taken in 64 bits, as last_ may be the largest 32-bit number. When 9 follows
        // 5, 6, 7, it is not 8, so 5, 6, 7 are filled in. This must come before the new
        // fingerprint is pushed, since keep_numbers makes one number for each fingerprint.
        if (one_more_each_ && static_cast<std::int64_t>(number) != last_ + std::int64_t{1})
            keep_numbers();
        rising_ = rising_ && number > last_;
        highest_ = std::max(highest_, number);
    }
    if (!one_more_each_) numbers_.push_back(number);
    fingerprints_.push_back(fingerprint_(image + storage::customer_layout::name));
    last_ = number;
}

void customer_table::seal() {
    if (rising_) return;
    by_number_.resize(fingerprints_.size());
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Of the records of one number, the first in the file comes first.
    std::sort(by_number_.begin(), by_number_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::int32_t na = number_at(a);
        const std::int32_t nb = number_at(b);
        return na != nb ? na < nb : a < b;
    });
}

std::size_t customer_table::find(std::int32_t number) const {
    const std::size_t size = fingerprints_.size();
    if (size == 0) return none;
    if (one_more_each_) {
        // Every number from the first to the last, in order.
        const std::int64_t offset = static_cast<std::int64_t>(number) - first_;
        return offset >= 0 && offset < static_cast<std::int64_t>(size)
                   ? static_cast<std::size_t>(offset)
                   : none;
    }
    std::size_t at = none;
    if (rising_) {
        at = static_cast<std::size_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) -
                                      numbers_.begin());
    } else {
        const auto found = std::lower_bound(
            by_number_.begin(), by_number_.end(), number,
            [&](std::uint32_t i, std::int32_t value) { return number_at(i) < value; });
        if (found != by_number_.end()) at = *found;
    }
    // Either search gives the first place not below number, which may hold a larger one or lie
    // past the end; none, the largest size_t, fails the bound too.
    return at < size && number_at(at) == number ? at : none;
}

void customer_table::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat; otherwise the index has them side by side.
    for (std::size_t i = 0; i < by_number_.size();) {
        const std::int32_t number = number_at(by_number_[i]);
        std::size_t j = i + 1;
        while (j < by_number_.size() && number_at(by_number_[j]) == number) ++j;
        // Numbers 5, 9, 5 are indexed as positions 0, 2, 1, so 5 is reported with 2 records.
        if (j - i > 1) repeated(number, j - i);
        i = j;
    }
}

}  // namespace report
