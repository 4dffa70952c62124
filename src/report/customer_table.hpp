// The customers of cust.txt, kept for check to compare the bills with: each
// number leads to the first record that carries it, the one the menu's
// search finds. Numbers rise through the file, so the table is looked up by
// position when they have no gaps, by halving otherwise; only a file whose
// numbers do not rise needs an index of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/records.hpp"

namespace report {

class customer_table {
public:
    void add(const unsigned char* image) { records_.emplace_back(image); }
    // After the last add, before the first find.
    void seal();
    // The image of the customer carrying number, or null.
    const unsigned char* find(std::int32_t number) const;

private:
    struct record {
        explicit record(const unsigned char* image);
        std::int32_t number;
        storage::customer_image image;
    };

    std::vector<record> records_;
    std::vector<std::uint32_t> by_number_;  // only when the numbers do not rise
    bool rising_ = true;
    bool without_gaps_ = false;
};

}  // namespace report
