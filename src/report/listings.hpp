// The two listings: customers (number, name, price) and bills (bill,
// customer, name, price, units, total), read from the snapshot's open files
// up to their noted sizes, one row written per record as it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "report/formats/number_text.hpp"
#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"
#include "storage/record_scan.hpp"
#include "storage/status.hpp"

namespace report {

struct customer_filter {
    std::optional<std::string> name_part;  // compared without case (name_match.hpp)
};

// The bills numbered first to last, either end open. Numbers need not rise
// through the file (two clerks' bills may cross), so every record is looked at.
struct bill_range {
    std::optional<std::int32_t> first;
    std::optional<std::int32_t> last;

    bool given() const { return first || last; }
    bool holds(std::int32_t number) const {
        return (!first || number >= *first) && (!last || number <= *last);
    }
};

struct bill_filter {
    std::optional<std::int32_t> customer_number;
    std::optional<std::int32_t> bill_number;
    bill_range range;
    std::optional<std::string> name_part;  // as customer_filter's
};

// How a listing writes its rows: the format, and the decimals of its
// prices and totals (format/number_text.hpp).
struct table_form {
    format kind = format::txt;
    int decimals = shown_decimals;
};

struct listing_result {
    std::uint64_t rows = 0;
};

[[nodiscard]] storage::status list_customers(snapshot_file& customers,
                                             const customer_filter& filter, table_form form,
                                             output_stream& out, listing_result& result);
[[nodiscard]] storage::status list_bills(snapshot_file& bills, const bill_filter& filter,
                                         table_form form, output_stream& out,
                                         listing_result& result);

// Records held in memory (made, or about to be) as images one after
// another, the way a record file holds them, listed as the files'.
void list_customer_images(std::span<const unsigned char> images, table_form form,
                          output_stream& out);
void list_bill_images(std::span<const unsigned char> images, table_form form, output_stream& out);

// A snapshot file as a record source: read up to the size it had when the
// folder was locked (a file that is missing reads as empty).
[[nodiscard]] storage::status records_of(snapshot_file& source, std::size_t record_size,
                                         storage::record_reader& reader);

}  // namespace report
