// The customers a sheet of bills names, looked for in cust.txt in one scan
// that stops once every one is found: the first record of each, as the
// menu finds it. Numbers within a span a few times the sheet's rows are
// found by their distance from the lowest, one look each; others by
// halving. Nothing of a customer is kept but whether it is registered: each
// is handed to the rows that name it as it is met. Memory grows with the
// rows only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "import/sheet_rows.hpp"
#include "storage/status.hpp"

namespace import {

class customer_lookup {
  public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    explicit customer_lookup(const std::vector<bill_row>& rows);

    // How many customers the rows name.
    std::size_t size() const { return first_row_.size(); }
    // Where a customer the rows name is kept, or none.
    std::size_t place_of(std::int32_t number) const;

    // Scans the customer file of the current folder: take is called for
    // each row whose customer is registered, with the customer's record.
    using take_fn = std::function<void(std::size_t row, const unsigned char* customer)>;
    storage::status scan(const take_fn& take);
    // The first row that names a customer the rows name.
    std::size_t first_row_of(std::int32_t number) const { return first_row_[place_of(number)] - 1; }
    // Once scanned: whether a customer the rows name is registered, and
    // whether every one is.
    bool registered(std::int32_t number) const {
        return missing_ == 0 || registered_[place_of(number)];
    }
    bool all_registered() const { return missing_ == 0; }

  private:
    static constexpr std::size_t no_row = 0;  // rows are kept as row + 1
    std::size_t distance(std::int32_t number) const {
        return static_cast<std::size_t>(std::int64_t{number} - low_);
    }
    void link_rows(const std::vector<bill_row>& rows);

    std::int32_t low_ = 0;
    std::int32_t high_ = 0;
    std::vector<std::uint32_t> by_distance_;  // a place + 1, or 0 for a number not named
    std::vector<std::int32_t> wanted_;        // else the numbers named, rising
    // The rows that name each customer, in the sheet's order: the first of
    // each place, and after each row the next of the same customer.
    std::vector<std::size_t> first_row_;
    std::vector<std::size_t> next_row_;
    std::vector<bool> registered_;
    std::size_t missing_ = 0;  // customers not found yet
};

}  // namespace import
