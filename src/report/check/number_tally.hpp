// The bill numbers of bill1.txt, kept to find the ones that two records
// carry. Numbers are issued from 1 up, so a bit for each number from 0 to a
// few times the file's count of records holds nearly all of them: half a
// byte a record. A number seen twice, and any number outside that range (a
// damaged record), is kept whole, 4 bytes each, and sorted at the end.
// Stretches of the file may be tallied apart, by threads of their own, and
// merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "report/check/large_array.hpp"

namespace report {

// A cache line of its own, as each thread counts into its tally record by
// record.
class alignas(64) number_tally {
  public:
    // Sizes the bits for a file of that many records; false when there is
    // no memory for them.
    [[nodiscard]] bool reserve(std::uint64_t records);

    void add(std::int32_t number) {
        highest_ = number > highest_ ? number : highest_;
        lowest_ = number < lowest_ ? number : lowest_;
        ++count_;
        // A negative number comes out above any range of bits.
        const auto bit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(number));
        if (bit >= bits_) {
            outside_.push_back(number);
            return;
        }
        std::uint64_t& word = words_[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if ((word & mask) != 0) again_.push_back(number);
        word |= mask;
    }

    // Takes in the numbers of other, a tally of another stretch of the same
    // file reserved alike: a number both have counts as seen again.
    void merge(number_tally& other);

    bool empty() const { return count_ == 0; }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order. Sorts what it needs: call it once, at the end.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated);

  private:
    // The words that may hold a bit of this tally's numbers, [first, last).
    std::pair<std::size_t, std::size_t> words_seen() const;

    large_array<std::uint64_t> words_;
    std::uint64_t bits_ = 0;
    std::uint64_t count_ = 0;
    std::int32_t highest_ = std::numeric_limits<std::int32_t>::min();
    std::int32_t lowest_ = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> again_;    // each sighting after the first
    std::vector<std::int32_t> outside_;  // numbers without a bit
};

}  // namespace report
