// The two listings: customers (number, name, price) and bills (bill,
// customer, name, price, units, total), read from the snapshot's open files
// up to their noted sizes, one row written per record as it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

struct customer_filter {
    std::optional<std::string> name_part;  // ASCII letters compared without case
};

struct bill_filter {
    std::optional<std::int32_t> customer_number;
    std::optional<std::int32_t> bill_number;
};

[[nodiscard]] storage::status list_customers(snapshot_file& customers,
                                             const customer_filter& filter, format f,
                                             output_stream& out);
[[nodiscard]] storage::status list_bills(snapshot_file& bills, const bill_filter& filter, format f,
                                         output_stream& out);

// Whether name holds part, ASCII letters compared without case.
bool name_contains(std::string_view name, std::string_view part);

}  // namespace report
