#include "report/customer_positions.hpp"

#include <algorithm>
#include <numeric>

namespace report {
namespace {

// Runs take 16 bytes each: past a run for every four records, every
// number is kept instead. A few runs are always allowed, so that a small
// file with some gaps is not searched by halving.
constexpr std::size_t runs_always_kept = 64;

}  // namespace

void customer_positions::keep_numbers() {
    numbers_.reserve(std::max(expected_, count_ + 1));
    for (std::size_t i = 0; i < count_; ++i) numbers_.push_back(number_at(i));
    in_runs_ = false;
    runs_.clear();
    runs_.shrink_to_fit();
}

void customer_positions::add(std::int32_t number) {
    if (count_ == 0) {
        runs_.push_back({number, 0});
        highest_ = number;
    } else {
        rising_ = rising_ && number > last_;
        highest_ = std::max(highest_, number);
        if (in_runs_ && !rising_) {
            keep_numbers();
        } else if (in_runs_ && static_cast<std::int64_t>(number) != last_ + std::int64_t{1}) {
            runs_.push_back({number, count_});
            const std::size_t records = std::max(expected_, count_);
            if (runs_.size() > runs_always_kept && runs_.size() * 4 > records) keep_numbers();
        }
    }
    if (!in_runs_) numbers_.push_back(number);
    last_ = number;
    ++count_;
}

void customer_positions::seal() {
    if (rising_) return;
    by_number_.resize(count_);
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Of the records of one number, the first in the file comes first.
    std::sort(by_number_.begin(), by_number_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::int32_t na = numbers_[a];
        const std::int32_t nb = numbers_[b];
        return na != nb ? na < nb : a < b;
    });
}

std::int32_t customer_positions::number_at(std::size_t position) const {
    if (!in_runs_) return numbers_[position];
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                        [](std::size_t p, const run& r) { return p < r.position; });
    const run& r = *(after - 1);
    return static_cast<std::int32_t>(r.first + static_cast<std::int64_t>(position - r.position));
}

std::size_t customer_positions::find(std::int32_t number) const {
    if (count_ == 0) return none;
    if (in_runs_) {
        // The last run that starts at or below the number.
        const auto after =
            std::upper_bound(runs_.begin(), runs_.end(), number,
                             [](std::int32_t n, const run& r) { return n < r.first; });
        if (after == runs_.begin()) return none;
        const run& r = *(after - 1);
        const std::uint64_t end = after == runs_.end() ? count_ : after->position;
        const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(number) - r.first);
        return offset < end - r.position ? static_cast<std::size_t>(r.position + offset) : none;
    }
    std::size_t at = none;
    if (rising_) {
        at = static_cast<std::size_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) -
                                      numbers_.begin());
    } else {
        const auto found = std::lower_bound(
            by_number_.begin(), by_number_.end(), number,
            [&](std::uint32_t i, std::int32_t value) { return numbers_[i] < value; });
        if (found != by_number_.end()) at = *found;
    }
    return at < count_ && numbers_[at] == number ? at : none;
}

void customer_positions::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat; otherwise the index has them side by side.
    for (std::size_t i = 0; i < by_number_.size();) {
        const std::int32_t number = numbers_[by_number_[i]];
        std::size_t j = i + 1;
        while (j < by_number_.size() && numbers_[by_number_[j]] == number) ++j;
        if (j - i > 1) repeated(number, j - i);
        i = j;
    }
}

}  // namespace report
