// The customer file's records as check compares the bills with them. Of
// each record it keeps the fingerprint of its name (8 bytes), and its number
// only once the numbers stop rising by one (4 bytes more). Each number
// leads to the first record that carries it, the one the menu's search
// finds. Numbers rise through a sound file, so a customer is found by its
// distance from the first when they rise by one, by halving when they rise
// with gaps; only a file whose numbers do not rise needs an index by
// number, which also gives the numbers that two records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "report/check/name_fingerprint.hpp"

namespace report {

class customer_table {
  public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    customer_table() : fingerprint_(name_fingerprint::drawn_key()) {}
    explicit customer_table(name_fingerprint f) : fingerprint_(f) {}

    // Room for that many records; throws std::bad_alloc when there is none.
    void reserve(std::size_t records) { fingerprints_.reserve(records); }

    // Takes the next record of the file.
    void add(const unsigned char* image);
    // After the last record, before the first find.
    void seal();

    bool empty() const { return fingerprints_.empty(); }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const;

    // Whether a stored name field may hold the name of the record at
    // position. false is sure; true is wrong only when two names share a
    // fingerprint (see name_fingerprint.hpp).
    bool may_have_name(std::size_t position, const unsigned char* field) const {
        return fingerprint_(field) == fingerprints_[position];
    }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

  private:
    std::int32_t number_at(std::size_t position) const;
    void keep_numbers();

    name_fingerprint fingerprint_;
    std::vector<std::uint64_t> fingerprints_;
    std::vector<std::int32_t> numbers_;  // only when not one more each time
    std::int32_t first_ = 0;
    std::int32_t last_ = 0;
    std::int32_t highest_ = 0;
    bool one_more_each_ = true;             // each number one more than the one before
    bool rising_ = true;                    // each number above the one before it
    std::vector<std::uint32_t> by_number_;  // positions by number, only when not rising
};

}  // namespace report
