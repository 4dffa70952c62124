// The numbers of one record file, kept to find the ones that two records
// carry: 4 bytes a record. Numbers are appended in rising order, but for
// bills of two sessions that cross, so most are above all before them and
// can repeat none of those; only the few others are sorted and looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace report {

class number_tally {
public:
    void add(std::int32_t number) {
        if (rising_.empty() || number > rising_.back()) {
            rising_.push_back(number);
        } else {
            others_.push_back(number);
        }
    }

    bool empty() const { return rising_.empty(); }
    std::int32_t highest() const { return rising_.back(); }  // only when not empty
    // Whether every number was above all before it.
    bool all_rising() const { return others_.empty(); }
    // The rising numbers, in order: all of them when all_rising().
    const std::vector<std::int32_t>& rising() const { return rising_; }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order. Sorts what it needs: call it once, at the end.
    void for_each_repeat(const std::function<void(std::int32_t, std::size_t)>& repeated);

private:
    std::vector<std::int32_t> rising_;
    std::vector<std::int32_t> others_;
};

}  // namespace report
