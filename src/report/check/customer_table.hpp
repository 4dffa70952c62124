// The customers of cust.txt as check compares the bills with them. For each
// record it keeps the fingerprint of its name and price (8 bytes), and its
// number only where the numbers are not simply one more each time (4 bytes,
// in pages that are never touched otherwise). Each number leads to the
// first record that carries it, the one the menu's search finds. Numbers
// rise through the file, so a customer is found by position when they rise
// by one, by halving when they rise with gaps; only a file whose numbers do
// not rise needs an index of its own, which also gives the numbers that two
// records carry. A bill whose fingerprint is not its customer's has the
// customer's record read again, by its position, to say what differs.
//
// Stretches of the file may be read by threads of their own, each through
// its own filler; seal() then joins what they saw, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "report/check/large_array.hpp"

namespace report {

class customer_table {
  public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // Room for that many records; false when there is no memory.
    [[nodiscard]] bool reserve(std::uint64_t records);

    // Fills one stretch of the table, from start on, in order. A thread
    // works on a copy of its own and gives it back (see check_records).
    class filler {
      public:
        filler(customer_table& table, std::size_t start)
            : fingerprints_(table.fingerprints_.data()),
              numbers_(table.numbers_.data()),
              start_(start),
              next_(start) {}

        void add(std::int32_t number, std::uint64_t fingerprint) {
            fingerprints_[next_] = fingerprint;
            if (next_ == start_) {
                first_ = number;
            } else if (one_more_each_ &&
                       static_cast<std::int64_t>(number) != last_ + std::int64_t{1}) {
                keep_numbers();
            }
            if (!one_more_each_) {
                if (next_ > start_ && number <= last_) rising_ = false;
                numbers_[next_] = number;
            }
            last_ = number;
            highest_ = number > highest_ ? number : highest_;
            ++next_;
        }
        // The numbers of the stretch's first record and of its last so far.
        std::int32_t first() const { return first_; }
        std::int32_t last() const { return last_; }
        bool empty() const { return next_ == start_; }

      private:
        friend class customer_table;
        // From here on every number is kept; the ones before are filled in.
        void keep_numbers();

        std::uint64_t* fingerprints_;
        std::int32_t* numbers_;
        std::size_t start_;
        std::size_t next_;
        std::int32_t first_ = 0;
        std::int32_t last_ = 0;
        std::int32_t highest_ = std::numeric_limits<std::int32_t>::min();
        bool one_more_each_ = true;  // every number one more than the one before
        bool rising_ = true;
    };

    // After every stretch is read, in the order of the file, each starting
    // where the one before ended; before the first find.
    void seal(const std::vector<const filler*>& stretches);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const {
        if (one_more_each_) {
            const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(number) - first_);
            return at < size_ ? static_cast<std::size_t>(at) : none;
        }
        return find_by_number(number);
    }
    std::uint64_t fingerprint(std::size_t position) const { return fingerprints_[position]; }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

  private:
    std::size_t find_by_number(std::int32_t number) const;
    std::int32_t number_at(std::size_t position) const;

    large_array<std::uint64_t> fingerprints_;
    large_array<std::int32_t> numbers_;
    std::size_t size_ = 0;
    std::int32_t first_ = 0;
    std::int32_t highest_ = 0;
    bool one_more_each_ = true;
    bool rising_ = true;
    std::vector<std::uint32_t> by_number_;  // only when the numbers do not rise
};

}  // namespace report
