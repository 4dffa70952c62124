// The summary: one row for each customer record, in the order of the
// customer file (customer, name, bills, units, total), customers without
// bills too; over a range of bills, only the customers with bills in it. A
// bill counts for the first customer record with its customer number; its
// total is the one the bills listing shows with the same decimals, and the
// totals are added exactly, in integers of millionths, so that a sum is the
// sum of the amounts shown to the last digit. A total that is not finite,
// or too large for a sum of 128 bits, is in no sum (counted). In txt a last
// line holds the sums of the rows; CSV and JSON give the rows only.
//
// Memory: the customers' sums are kept while the bills are read, 56 bytes
// a customer (4 more when the numbers do not rise through the file or jump
// at a quarter of its records, 8 when they do not rise), whatever the
// number of bills.
#pragma once

#include <cstdint>

#include "report/formats/table.hpp"
#include "report/listings.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

struct summary_filter {
    bill_range range;
};

struct summary_result {
    std::uint64_t rows = 0;
    std::uint64_t bills_in_range = 0;  // every bill when no range is given
    // Bills whose customer is in no customer record: in no row.
    std::uint64_t bills_without_customer = 0;
    // Bills in a row whose totals are in no sum.
    std::uint64_t totals_not_finite = 0;
    std::uint64_t totals_too_large = 0;  // beyond 10^32 or a sum of 128 bits
};

// Memory that cannot be had for the customers' sums throws std::bad_alloc.
[[nodiscard]] storage::status write_summary(snapshot_file& customers, snapshot_file& bills,
                                            const bill_range& range, table_form form,
                                            output_stream& out, summary_result& result);

}  // namespace report
