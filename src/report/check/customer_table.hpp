// The customers of cust.txt as check compares the bills with them: every
// record as stored, in file order. Each number leads to the first record
// that carries it, the one the menu's search finds. Numbers rise through a
// sound file, so a customer is found by its distance from the first when
// they rise by one, by halving when they rise with gaps; only a file whose
// numbers do not rise needs an index by number, which also gives the
// numbers that two records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "storage/records.hpp"

namespace report {

class customer_table {
  public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // Room for that many records; throws std::bad_alloc when there is none.
    void reserve(std::size_t records) { records_.reserve(records); }

    // Takes the next record of the file.
    void add(const unsigned char* image);
    // After the last record, before the first find.
    void seal();

    bool empty() const { return records_.empty(); }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const;
    const storage::customer_image& record(std::size_t position) const { return records_[position]; }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

  private:
    std::int32_t number_at(std::size_t position) const;

    std::vector<storage::customer_image> records_;
    std::int32_t highest_ = 0;
    bool rising_ = true;                    // each number above the one before it
    std::vector<std::uint32_t> by_number_;  // positions by number, only when not rising
};

}  // namespace report
