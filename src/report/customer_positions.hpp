// Where the first record of each customer number stands in the customer
// file, for the report to find a bill's customer in one look. Numbers rise
// through a sound file, one more each time but where a customer was
// removed: a number is found by its distance from the start of its run of
// numbers, in a short sorted list of where the numbering jumps, so gaps
// cost next to nothing. Only a file whose numbers do not rise, or jump at
// a good part of its records, keeps every number (4 bytes a record) and is
// searched by halving; when they do not rise, through an index by number,
// which also gives the numbers that two records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace report {

class customer_positions {
  public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // The number of records to come, as the file's size tells: room for
    // their numbers, should they be kept. Throws std::bad_alloc, as add may.
    void expect(std::size_t records) { expected_ = records; }
    // The number of the next record of the file.
    void add(std::int32_t number);
    // After the last record, before the first find.
    void seal();

    std::size_t size() const { return count_; }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const;
    std::int32_t number_at(std::size_t position) const;

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

  private:
    // Records from position on carry first, first + 1, ... up to the next run.
    struct run {
        std::int32_t first;
        std::uint64_t position;
    };

    void keep_numbers();

    std::vector<run> runs_;                 // while the numbers rise and seldom jump
    std::vector<std::int32_t> numbers_;     // else every record's
    std::vector<std::uint32_t> by_number_;  // positions by number, only when not rising
    std::size_t count_ = 0;
    std::size_t expected_ = 0;
    std::int32_t last_ = 0;
    std::int32_t highest_ = 0;
    bool in_runs_ = true;
    bool rising_ = true;  // each number above the one before it
};

}  // namespace report
