/*
 * Writes customer and bill records as table rows, from snapshot files or from images in memory.
 * The file listings open a reader through records_of() and scan it with a callback that filters
 * each image, writes its row and counts it; the image listings step through a span. Both kinds
 * share the columns and the put functions, so their rows look the same. The status returned is
 * that of opening or scanning: a failed write stays in the output stream, and the caller learns of
 * it from the stream's finish().
 */
#include "report/listings.hpp"

#include <array>
#include <optional>

#include "report/name_match.hpp"
#include "storage/coding.hpp"

namespace report {
namespace {

// The order must match the calls in put_customer(), since the writer pairs cells with columns by
// count alone. The same holds for the bills below.
constexpr std::array<column, 3> customer_columns = {{
    {"number", 8, align::right},
    {"name", storage::max_name_length, align::left},
    {"price", 12, align::right},
}};

constexpr std::array<column, 6> bill_columns = {{
    {"bill", 8, align::right},
    {"customer", 8, align::right},
    {"name", storage::max_name_length, align::left},
    {"price", 12, align::right},
    {"units", 8, align::right},
    {"total", 14, align::right},
}};

void put_customer(table_writer& table, const storage::customer& c) {
    table.integer(c.number);
    table.name(storage::name_text(c.name));
    table.real(static_cast<double>(c.price));
    table.end_row();
}

void put_bill(table_writer& table, const storage::bill& b) {
    table.integer(b.number);
    table.integer(b.customer_number);
    table.name(storage::name_text(b.name));
    table.real(static_cast<double>(b.price));
    table.integer(b.units);
    table.real(storage::bill_total(b));
    table.end_row();
}

// The pointer carries no length: a whole record must lie behind it.
void put_customer(table_writer& table, const unsigned char* image) {
    put_customer(table, storage::decode_customer(image));
}

void put_bill(table_writer& table, const unsigned char* image) {
    put_bill(table, storage::decode_bill(image));
}

}  // namespace

storage::status records_of(snapshot_file& source, std::size_t record_size,
                           storage::record_reader& reader) {
    if (!source.problem.ok()) return source.problem;
    // The file is handed over to the reader, so one source serves one listing.
    return reader.open(std::move(source.file), record_size, source.size);
}

void list_customer_images(std::span<const unsigned char> images, table_form form,
                          output_stream& out) {
    table_writer table(form.kind, customer_columns, out, form.decimals);
    table.begin();
    // images must be a whole number of records, as each step takes a full one. A failed stream
    // does not end the loop; what is written after that goes nowhere.
    for (std::size_t at = 0; at < images.size(); at += storage::customer_layout::size)
        put_customer(table, images.data() + at);
    table.finish();
}

void list_bill_images(std::span<const unsigned char> images, table_form form, output_stream& out) {
    table_writer table(form.kind, bill_columns, out, form.decimals);
    table.begin();
    for (std::size_t at = 0; at < images.size(); at += storage::bill_layout::size)
        put_bill(table, images.data() + at);
    table.finish();
}

storage::status list_customers(snapshot_file& customers, const customer_filter& filter,
                               table_form form, output_stream& out, listing_result& result) {
    storage::record_reader reader;
    if (storage::status s = records_of(customers, storage::customer_layout::size, reader); !s.ok())
        return s;
    // Made once for the whole scan. Without a name filter it stays empty, and no record is decoded
    // just to be tested.
    const std::optional<name_part> part =
        filter.name_part ? std::optional<name_part>(*filter.name_part) : std::nullopt;
    // Made only after the reader is open, so a file that cannot be read adds not even a header to
    // the output.
    table_writer table(form.kind, customer_columns, out, form.decimals);
    table.begin();
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        if (part) {
            const storage::name_field name = storage::decode_customer(image).name;
            if (!part->found_in(storage::name_text(name))) return false;
        }
        put_customer(table, image);
        // Added to, not set, so the caller starts it at zero.
        ++result.rows;
        // True ends the scan: once the output has failed, reading on would serve nothing.
        return out.failed();
    });
    // Run after a failed scan too, so the rows already written are still closed off properly.
    table.finish();
    return s;
}

storage::status list_bills(snapshot_file& bills, const bill_filter& filter, table_form form,
                           output_stream& out, listing_result& result) {
    storage::record_reader reader;
    if (storage::status s = records_of(bills, storage::bill_layout::size, reader); !s.ok())
        return s;
    const std::optional<name_part> part =
        filter.name_part ? std::optional<name_part>(*filter.name_part) : std::nullopt;
    table_writer table(form.kind, bill_columns, out, form.decimals);
    table.begin();
    auto put_if_wanted = [&](const unsigned char* image) {
        // Needed when the search goes by bill number, which does not look at the customer. The
        // tests that read one number from the image come before the name, which needs the whole
        // record decoded.
        if (filter.customer_number &&
            storage::bill_customer_number_of(image) != *filter.customer_number) {
            return false;
        }
        // Both ends count: 10 to 20 keeps 10 and 20, and with only a first of 10, 9 is passed
        // over.
        if (filter.range.given() && !filter.range.holds(storage::bill_number_of(image))) {
            return false;
        }
        if (part) {
            const storage::name_field name = storage::decode_bill(image).name;
            if (!part->found_in(storage::name_text(name))) return false;
        }
        put_bill(table, image);
        ++result.rows;
        return out.failed();
    };
    storage::status s = storage::status::success();
    // Where a number is given, the search tests that one field first, as
    // the menu's searches do.
    if (filter.bill_number) {
        // put_if_wanted() does not test the bill number, so this search must be chosen whenever
        // one is given. With bill 7 and customer 3, it finds the records numbered 7 and the
        // callback drops those of other customers.
        s = storage::scan_records_where(reader, storage::bill_layout::number, *filter.bill_number,
                                        put_if_wanted);
    } else if (filter.customer_number) {
        s = storage::scan_records_where(reader, storage::bill_layout::customer_number,
                                        *filter.customer_number, put_if_wanted);
    } else {
        s = storage::scan_records(reader, put_if_wanted);
    }
    table.finish();
    return s;
}

}  // namespace report
