// The customer file's records as check compares the bills with them. Of
// each record it keeps the fingerprint of its name (8 bytes), and where the
// first record of each number stands (customer_positions.hpp), the one the
// menu's search finds, so that each bill's customer is found in one look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "report/check/name_fingerprint.hpp"
#include "report/customer_positions.hpp"

namespace report {

class customer_table {
  public:
    static constexpr std::size_t none = customer_positions::none;

    customer_table() : fingerprint_(name_fingerprint::drawn_key()) {}
    explicit customer_table(name_fingerprint f) : fingerprint_(f) {}

    // Room for that many records; throws std::bad_alloc when there is none.
    void reserve(std::size_t records) {
        fingerprints_.reserve(records);
        positions_.expect(records);
    }

    // Takes the next record of the file.
    void add(const unsigned char* image);
    // After the last record, before the first find.
    void seal() { positions_.seal(); }

    bool empty() const { return fingerprints_.empty(); }
    std::int32_t highest() const { return positions_.highest(); }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const { return positions_.find(number); }

    // Whether a stored name field may hold the name of the record at
    // position. false is sure; true is wrong only when two names share a
    // fingerprint (see name_fingerprint.hpp).
    bool may_have_name(std::size_t position, const unsigned char* field) const {
        return fingerprint_(field) == fingerprints_[position];
    }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
        positions_.for_each_repeat(repeated);
    }

  private:
    name_fingerprint fingerprint_;
    std::vector<std::uint64_t> fingerprints_;
    customer_positions positions_;
};

}  // namespace report
