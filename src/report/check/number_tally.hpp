// The bill numbers of the bill file, kept to find the ones that two records
// carry. Numbers are issued from 1 up, so a bit for each number from 0 to a
// few times the file's count of records holds nearly all of them: half a
// byte a record. Each sighting of a number after its first, and any number
// outside that range (a damaged record), is kept whole, 4 bytes each, and
// sorted at the end: never more than 4 bytes a record, whatever the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace report {

class number_tally {
  public:
    // Sizes the bits for a file of that many records; throws std::bad_alloc
    // when there is no memory for them (add may throw it too).
    void reserve(std::uint64_t records);

    void add(std::int32_t number);

    bool empty() const { return count_ == 0; }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order. Sorts what it needs: call it once, at the end.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated);

  private:
    std::vector<std::uint64_t> words_;
    std::uint64_t bits_ = 0;
    std::uint64_t count_ = 0;
    std::int32_t highest_ = std::numeric_limits<std::int32_t>::min();
    std::uint64_t records_ = 0;       // of the file, as reserve was told
    std::vector<std::int32_t> kept_;  // repeats, and numbers without a bit
};

}  // namespace report
