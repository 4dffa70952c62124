// The summary: one row for each customer record, in the order of the
// customer file (customer, name, bills, units, total), customers without
// bills too. A bill counts for the first customer record with its customer
// number; its total is the one the bill display shows, to its six
// decimals, and the totals are added exactly, in millionths (a total not
// finite, or beyond 10^32, is added in double precision, as the display's
// digits of it are). In txt a last line holds the sums of the rows; CSV and
// JSON give the rows only.
//
// Memory: the customers' sums are kept while the bills are read, 56 bytes
// a customer (4 more when the numbers do not rise through the file or jump
// at a quarter of its records, 8 when they do not rise), whatever the
// number of bills.
#pragma once

#include <cstdint>

#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

struct summary_result {
    // Bills whose customer is in no customer record: in no row.
    std::uint64_t bills_without_customer = 0;
};

// Memory that cannot be had for the customers' sums throws std::bad_alloc.
[[nodiscard]] storage::status write_summary(snapshot_file& customers, snapshot_file& bills,
                                            format f, output_stream& out, summary_result& result);

// A bill's total as the display shows it: the price widened, times the
// units, rounded once in double precision and then to six decimals.
double shown_total(float price, std::int32_t units);

}  // namespace report
