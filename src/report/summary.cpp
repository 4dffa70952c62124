#include "report/summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "report/customer_positions.hpp"
#include "report/formats/number_text.hpp"
#include "report/listings.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace report {
namespace {

// The cells in write_rows, the row of sums included, must be written in this order, one for each
// column.
constexpr std::array<column, 5> summary_columns = {{
    {"customer", 8, align::right},
    {"name", storage::max_name_length, align::left},
    {"bills", 8, align::right},
    {"units", 10, align::right},
    {"total", 16, align::right},
}};

// An exact sum of amounts, kept as two halves so that a row needs no more
// than 8-byte alignment (56 bytes, not 64).
class exact_total {
  public:
    millionths get() const {
        millionths v;
        std::memcpy(&v, halves_, sizeof v);
        return v;
    }
    void set(millionths v) { std::memcpy(halves_, &v, sizeof v); }

  private:
    std::uint64_t halves_[2] = {0, 0};
};
static_assert(sizeof(exact_total) == sizeof(millionths));

struct customer_sums {
    std::int32_t number = 0;
    storage::name_field name{};
    std::int64_t bills = 0;
    std::int64_t units = 0;
    exact_total total;
};

// The customers in file order, each found by its number as check finds it
// (customer_positions.hpp).
class summary_rows {
  public:
    // Room for every record of a file of this size, so that the table never
    // grows by doubling.
    void reserve(std::uint64_t file_size) {
        const auto records = static_cast<std::size_t>(file_size / storage::customer_layout::size);
        rows_.reserve(records);
        positions_.expect(records);
    }

    void add(const unsigned char* image) {
        const storage::customer c = storage::decode_customer(image);
        positions_.add(c.number);
        rows_.push_back({c.number, c.name, 0, 0, {}});
    }

    void index() { positions_.seal(); }

    customer_sums* find(std::int32_t number) {
        const std::size_t at = positions_.find(number);
        return at == customer_positions::none ? nullptr : &rows_[at];
    }

    // A bill's amount, to its row's sum and to the sum of all rows, exactly;
    // false when either sum would go beyond 128 bits.
    bool add_total(customer_sums& row, millionths amount) {
        millionths row_sum = 0;
        millionths all_sum = 0;
        if (__builtin_add_overflow(row.total.get(), amount, &row_sum) ||
            __builtin_add_overflow(all_total_, amount, &all_sum)) {
            return false;
        }
        row.total.set(row_sum);
        all_total_ = all_sum;
        return true;
    }

    const std::vector<customer_sums>& rows() const { return rows_; }
    millionths all_total() const { return all_total_; }

  private:
    std::vector<customer_sums> rows_;
    customer_positions positions_;
    millionths all_total_ = 0;
};

storage::status read_customers(snapshot_file& customers, summary_rows& table) {
    table.reserve(customers.size);
    storage::record_reader reader;
    if (storage::status s = records_of(customers, storage::customer_layout::size, reader);
        !s.ok()) {
        return s;
    }
    storage::status s = storage::scan_records(reader, [&](const unsigned char* image) {
        table.add(image);
        return false;
    });
    if (s.ok()) table.index();
    return s;
}

// A bill's total, as the bills listing shows it with these decimals, to its
// row's sums; one that is not finite or too large for an exact sum only
// counted.
void add_bill(summary_rows& table, customer_sums& row, const storage::bill& b, int decimals,
              summary_result& result) {
    ++row.bills;
    row.units += b.units;
    const double total = storage::bill_total(b);
    millionths amount = 0;
    if (!std::isfinite(total)) {
        ++result.totals_not_finite;
    } else if (!to_millionths(total, amount) ||
               !table.add_total(row, round_millionths(amount, decimals))) {
        ++result.totals_too_large;
    }
}

storage::status add_bills(snapshot_file& bills, const bill_range& range, int decimals,
                          summary_rows& table, summary_result& result) {
    storage::record_reader reader;
    if (storage::status s = records_of(bills, storage::bill_layout::size, reader); !s.ok())
        return s;
    return storage::scan_records(reader, [&](const unsigned char* image) {
        if (!range.holds(storage::bill_number_of(image))) return false;
        ++result.bills_in_range;
        customer_sums* row = table.find(storage::bill_customer_number_of(image));
        if (row == nullptr) {
            ++result.bills_without_customer;
            return false;
        }
        add_bill(table, *row, storage::decode_bill(image), decimals, result);
        return false;
    });
}

// With a range, only the customers with bills in it have a row.
void write_rows(const summary_rows& table, const bill_range& range, table_form form,
                output_stream& out, summary_result& result) {
    table_writer writer(form.kind, summary_columns, out, form.decimals);
    writer.begin();
    std::int64_t bills = 0;
    std::int64_t units = 0;
    for (const customer_sums& row : table.rows()) {
        if (range.given() && row.bills == 0) continue;
        writer.integer(row.number);
        writer.name(storage::name_text(row.name));
        writer.integer(row.bills);
        writer.integer(row.units);
        writer.amount(row.total.get());
        writer.end_row();
        if (out.failed()) return;
        ++result.rows;
        bills += row.bills;
        units += row.units;
    }
    if (form.kind == format::txt) {
        writer.text("all");
        writer.text("");
        writer.integer(bills);
        writer.integer(units);
        writer.amount(table.all_total());
        writer.end_row();
    }
    writer.finish();
}

}  // namespace

storage::status write_summary(snapshot_file& customers, snapshot_file& bills,
                              const bill_range& range, table_form form, output_stream& out,
                              summary_result& result) {
    summary_rows table;
    if (storage::status s = read_customers(customers, table); !s.ok()) return s;
    if (storage::status s = add_bills(bills, range, form.decimals, table, result); !s.ok())
        return s;
    write_rows(table, range, form, out, result);
    return storage::status::success();
}

}  // namespace report
