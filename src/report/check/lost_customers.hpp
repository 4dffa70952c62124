// The customers that bills name and the customer file lacks, for the
// finding of a customer file that ends in a partial record: such a file was
// cut short, not torn by an append. A few of them are kept, with a few of
// their bills each, so that memory stays small whatever the damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report {

class lost_customers {
  public:
    static constexpr std::size_t shown_customers = 10;
    static constexpr std::size_t shown_bills = 3;

    // A bill, by its number, that names a customer the file lacks.
    void add(std::int32_t customer, std::int32_t bill);

    bool empty() const { return shown_.empty(); }

    // "customer 7 (bill 7), customer 8 (bills 8, 9 and 12)", and how many
    // more there are of what is not shown.
    std::string listing() const;

  private:
    struct lost {
        std::int32_t customer;
        std::vector<std::int32_t> bills;  // the first shown_bills
        std::uint64_t more_bills = 0;
    };
    std::vector<lost> shown_;
    std::uint64_t more_bills_ = 0;  // of customers not shown
};

}  // namespace report
