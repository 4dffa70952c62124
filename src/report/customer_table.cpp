#include "report/customer_table.hpp"

#include <algorithm>
#include <cstring>

#include "storage/coding.hpp"

namespace report {

customer_table::record::record(const unsigned char* from) : number(storage::customer_id_of(from)) {
    std::memcpy(image.data(), from, image.size());
}

void customer_table::seal() {
    rising_ = std::adjacent_find(records_.begin(), records_.end(), [](const record& a, const record& b) {
                  return a.number >= b.number;
              }) == records_.end();
    if (rising_) {
        without_gaps_ = !records_.empty() &&
                        static_cast<std::int64_t>(records_.back().number) - records_.front().number ==
                            static_cast<std::int64_t>(records_.size()) - 1;
        return;
    }
    by_number_.resize(records_.size());
    for (std::uint32_t i = 0; i < by_number_.size(); ++i) by_number_[i] = i;
    // Stable, so that the first record of a number comes first.
    std::stable_sort(by_number_.begin(), by_number_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return records_[a].number < records_[b].number;
    });
}

const unsigned char* customer_table::find(std::int32_t number) const {
    if (records_.empty()) return nullptr;
    if (without_gaps_) {
        const std::int64_t at = static_cast<std::int64_t>(number) - records_.front().number;
        if (at < 0 || at >= static_cast<std::int64_t>(records_.size())) return nullptr;
        return records_[static_cast<std::size_t>(at)].image.data();
    }
    if (rising_) {
        auto it = std::lower_bound(records_.begin(), records_.end(), number,
                                   [](const record& r, std::int32_t n) { return r.number < n; });
        return it != records_.end() && it->number == number ? it->image.data() : nullptr;
    }
    auto it = std::lower_bound(by_number_.begin(), by_number_.end(), number,
                               [&](std::uint32_t i, std::int32_t n) { return records_[i].number < n; });
    return it != by_number_.end() && records_[*it].number == number ? records_[*it].image.data() : nullptr;
}

}  // namespace report
