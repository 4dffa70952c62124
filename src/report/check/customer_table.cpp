#include "report/check/customer_table.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "storage/coding.hpp"

namespace report {

std::int32_t customer_table::number_at(std::size_t position) const {
    return storage::customer_number_of(records_[position].data());
}

void customer_table::add(const unsigned char* image) {
    const std::int32_t number = storage::customer_number_of(image);
    if (records_.empty()) {
        highest_ = number;
    } else {
        rising_ = rising_ && number > number_at(records_.size() - 1);
        highest_ = std::max(highest_, number);
    }
    records_.emplace_back();
    std::memcpy(records_.back().data(), image, records_.back().size());
}

void customer_table::seal() {
    if (rising_) return;
    by_number_.resize(records_.size());
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Of the records of one number, the first in the file comes first.
    std::sort(by_number_.begin(), by_number_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::int32_t na = number_at(a);
        const std::int32_t nb = number_at(b);
        return na != nb ? na < nb : a < b;
    });
}

std::size_t customer_table::find(std::int32_t number) const {
    if (records_.empty()) return none;
    std::size_t at = none;
    if (rising_) {
        const std::int64_t first = number_at(0);
        const auto size = static_cast<std::int64_t>(records_.size());
        if (highest_ - first == size - 1) {
            // No gaps: every number from the first to the highest, in order.
            const std::int64_t offset = number - first;
            return offset >= 0 && offset < size ? static_cast<std::size_t>(offset) : none;
        }
        const auto found =
            std::lower_bound(records_.begin(), records_.end(), number,
                             [](const storage::customer_image& r, std::int32_t value) {
                                 return storage::customer_number_of(r.data()) < value;
                             });
        at = static_cast<std::size_t>(found - records_.begin());
    } else {
        const auto found = std::lower_bound(
            by_number_.begin(), by_number_.end(), number,
            [&](std::uint32_t i, std::int32_t value) { return number_at(i) < value; });
        if (found != by_number_.end()) at = *found;
    }
    return at < records_.size() && number_at(at) == number ? at : none;
}

void customer_table::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat; otherwise the index has them side by side.
    for (std::size_t i = 0; i < by_number_.size();) {
        const std::int32_t number = number_at(by_number_[i]);
        std::size_t j = i + 1;
        while (j < by_number_.size() && number_at(by_number_[j]) == number) ++j;
        if (j - i > 1) repeated(number, j - i);
        i = j;
    }
}

}  // namespace report
