// The two listings: customers (number, name, price) and bills (bill,
// customer, name, price, units, total), read from the snapshot's open files
// up to their noted sizes, one row written per record as it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"
#include "storage/record_scan.hpp"
#include "storage/status.hpp"

namespace report {

struct customer_filter {
    std::optional<std::string> name_part;  // ASCII letters compared without case
};

struct bill_filter {
    std::optional<std::int32_t> customer_number;
    std::optional<std::int32_t> bill_number;
    std::optional<std::string> name_part;  // as customer_filter's
};

[[nodiscard]] storage::status list_customers(snapshot_file& customers,
                                             const customer_filter& filter, format f,
                                             output_stream& out);
[[nodiscard]] storage::status list_bills(snapshot_file& bills, const bill_filter& filter, format f,
                                         output_stream& out);

// Records held in memory (made, or about to be), listed as the files'.
void list_customer_records(std::span<const storage::customer> records, format f,
                           output_stream& out);
void list_bill_records(std::span<const storage::bill> records, format f, output_stream& out);

// A snapshot file as a record source: read up to the size it had when the
// folder was locked (a file that is missing reads as empty).
[[nodiscard]] storage::status records_of(snapshot_file& source, std::size_t record_size,
                                         storage::record_reader& reader);

}  // namespace report
