// The customers of cust.txt, kept for check: for each record its position,
// number and the fingerprint of its name and price (8 bytes a record, plus
// 4 when the numbers are not simply one more each time). Each number leads
// to the first record that carries it, the one the menu's search finds.
// Numbers rise through the file, so they are found by position when they
// rise by one, by halving when they rise with gaps; only a file whose
// numbers do not rise needs an index of its own, which also gives the
// numbers that two records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "report/large_array.hpp"

namespace report {

class customer_table {
public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // Room for that many records; false when there is no memory.
    [[nodiscard]] bool reserve(std::uint64_t records);
    // The next record of the file. False when there is no memory.
    [[nodiscard]] bool add(std::int32_t number, std::uint64_t fingerprint) {
        if (one_more_each_ && (empty() || static_cast<std::int64_t>(number) == highest_ + std::int64_t{1})) {
            if (empty()) first_ = number;
            highest_ = number;
            return fingerprints_.push_back(fingerprint);
        }
        return add_with_number(number, fingerprint);
    }
    // After the last add, before the first find.
    void seal();

    std::size_t size() const { return fingerprints_.size(); }
    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const {
        if (one_more_each_) {
            const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(number) - first_);
            return at < size() ? static_cast<std::size_t>(at) : none;
        }
        return find_by_number(number);
    }
    std::uint64_t fingerprint(std::size_t position) const { return fingerprints_[position]; }

    bool empty() const { return size() == 0; }
    std::int32_t highest() const { return highest_; }  // only when not empty
    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

private:
    std::size_t find_by_number(std::int32_t number) const;
    bool add_with_number(std::int32_t number, std::uint64_t fingerprint);
    std::int32_t number_at(std::size_t position) const;

    large_array<std::uint64_t> fingerprints_;
    // The number of each record, kept only from the first that is not one
    // more than the record before it (the earlier ones are filled in then).
    large_array<std::int32_t> numbers_;
    std::int32_t first_ = 0;
    std::int32_t highest_ = 0;
    bool one_more_each_ = true;  // every number so far one more than the one before
    bool rising_ = true;
    std::vector<std::uint32_t> by_number_;  // only when the numbers do not rise
};

}  // namespace report
