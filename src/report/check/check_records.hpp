// The record files' part of check: one pass over cust.txt, which fills the
// table of customers, then one over bill1.txt, which compares each bill
// with its customer. What they find is said as it is found.
#pragma once

#include "report/check/customer_table.hpp"
#include "report/check/findings.hpp"
#include "report/check/number_tally.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

// Reads the whole records of f (cust.txt) into customers: numbers that do
// not rise, names that are not sound. A failed read ends it. f.file stays
// open, for check_bills to read a customer's record again.
storage::status check_customers(snapshot_file& f, customer_table& customers, findings& found);

// The customers as the bills are compared with them: the table, and
// cust.txt, still open, to read a customer's record again by its place.
struct known_customers {
    const customer_table& table;
    storage::file& file;
};

// Reads the whole records of f (bill1.txt), tallying their numbers. Each
// bill is compared with its customer, unless customers is null (cust.txt
// was not read whole). A failed read of either file ends it.
storage::status check_bills(snapshot_file& f, const known_customers* customers,
                            number_tally& numbers, findings& found);

}  // namespace report
