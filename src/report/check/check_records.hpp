// The record files' part of check: one pass over the customer file, which
// fills the table of customers, then one over the bill file, which compares
// each bill with its customer. What they find is said as it is found. A
// customer record whose remedy hangs on the repeats and the bills (a number
// below 1, a price that is not finite, a name that is not sound) is looked
// at in one more pass over the customer file, made only when such a record
// is there.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "report/check/customer_table.hpp"
#include "report/check/findings.hpp"
#include "report/check/lost_customers.hpp"
#include "report/check/number_tally.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

// Reads the whole records of f (the customer file) into customers: numbers
// that do not rise. A failed read ends it. f.file stays open, for
// check_bills to read a customer's record again. look_again is set when a
// record is for check_customers_again.
storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found,
                                bool& look_again);

// The customers as the bills are compared with them: the table, and the
// customer file, still open, to read a customer's record again by its place.
struct known_customers {
    const customer_table& table;
    storage::file& file;
    // The numbers on several records, rising: no correction takes them.
    std::vector<std::int32_t> repeated;
    // By position, for customers numbered below 1: whether a bill names it.
    std::vector<bool> billed;
    // The customer counter, when it is sound: a customer that bills name
    // and the file lacks, numbered from 1 up to it, was issued, and can be
    // brought back under its number.
    std::optional<std::int32_t> counter;
    // What the bills name that the file lacks.
    lost_customers lost;

    bool on_several(std::int32_t number) const;
};

// Reads the whole records of f (the bill file), tallying their numbers.
// Each bill is compared with its customer, unless customers is null (the
// customer file was not read whole). A failed read of either file ends it.
storage::status check_bills(snapshot_file& f, known_customers* customers, number_tally& numbers,
                            findings& found);

// Reads the records of f (the customer file) that check_customers read,
// once more, for numbers below 1, prices that are not finite and names that
// are not sound. bills_known: the bill file was read whole, so
// customers.billed holds.
storage::status check_customers_again(snapshot_file& f, const known_customers& customers,
                                      bool bills_known, findings& found);

}  // namespace report
