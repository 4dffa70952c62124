// The record files' part of check: one pass over the customer file, which
// fills the table of customers, then one over the bill file, which compares
// each bill with its customer. What they find is said as it is found.
#pragma once

#include "report/check/customer_table.hpp"
#include "report/check/findings.hpp"
#include "report/check/number_tally.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

// Reads the whole records of f (the customer file) into customers: numbers that do
// not rise, names that are not sound. A failed read ends it. f.file stays
// open, for check_bills to read a customer's record again.
storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found);

// The customers as the bills are compared with them: the table, and the
// customer file, still open, to read a customer's record again by its place.
struct known_customers {
    const customer_table& table;
    storage::file& file;
};

// Reads the whole records of f (the bill file), tallying their numbers.
// Each bill is compared with its customer, unless customers is null (the
// customer file was not read whole). A failed read of either file ends it.
storage::status check_bills(snapshot_file& f, const known_customers* customers,
                            number_tally& numbers, findings& found);

}  // namespace report
