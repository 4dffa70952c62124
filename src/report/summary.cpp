#include "report/summary.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "report/formats/number_text.hpp"
#include "report/listings.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"

namespace report {
namespace {

constexpr std::array<column, 5> summary_columns = {{
    {"customer", 8, align::right},
    {"name", storage::max_name_length, align::left},
    {"bills", 8, align::right},
    {"units", 10, align::right},
    {"total", 16, align::right},
}};

struct customer_sums {
    std::int32_t number = 0;
    storage::name_field name{};
    std::int64_t bills = 0;
    std::int64_t units = 0;
    double total = 0;
};

// The customers in file order, found by number: by a binary search of the
// records themselves while their numbers rise (as the program writes
// them), else through an index sorted by number that keeps the file's
// order among equal numbers.
class customer_table {
  public:
    // Room for every record of a file of this size, so that the table never
    // grows by doubling.
    void reserve(std::uint64_t file_size) {
        rows_.reserve(static_cast<std::size_t>(file_size / storage::customer_layout::size));
    }

    void add(const unsigned char* image) {
        const storage::customer c = storage::decode_customer(image);
        rising_ = rising_ && (rows_.empty() || rows_.back().number < c.number);
        rows_.push_back({c.number, c.name, 0, 0, 0});
    }

    void index() {
        if (rising_) return;
        order_.resize(rows_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return rows_[a].number < rows_[b].number;
        });
    }

    customer_sums* find(std::int32_t number) {
        if (rising_) {
            auto at = std::lower_bound(
                rows_.begin(), rows_.end(), number,
                [](const customer_sums& row, std::int32_t n) { return row.number < n; });
            return at != rows_.end() && at->number == number ? &*at : nullptr;
        }
        auto at = std::lower_bound(
            order_.begin(), order_.end(), number,
            [&](std::uint32_t row, std::int32_t n) { return rows_[row].number < n; });
        return at != order_.end() && rows_[*at].number == number ? &rows_[*at] : nullptr;
    }

    const std::vector<customer_sums>& rows() const { return rows_; }

  private:
    std::vector<customer_sums> rows_;
    std::vector<std::uint32_t> order_;
    bool rising_ = true;
};

storage::status read_customers(snapshot_file& customers, customer_table& table) {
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

storage::status add_bills(snapshot_file& bills, customer_table& table, summary_result& result) {
    storage::record_reader reader;
    if (storage::status s = records_of(bills, storage::bill_layout::size, reader); !s.ok())
        return s;
    return storage::scan_records(reader, [&](const unsigned char* image) {
        customer_sums* row = table.find(storage::bill_customer_number_of(image));
        if (row == nullptr) {
            ++result.bills_without_customer;
            return false;
        }
        const storage::bill b = storage::decode_bill(image);
        ++row->bills;
        row->units += b.units;
        row->total += shown_total(b.price, b.units);
        return false;
    });
}

void write_rows(const customer_table& table, format f, output_stream& out) {
    table_writer writer(f, summary_columns, out);
    writer.begin();
    customer_sums all;
    for (const customer_sums& row : table.rows()) {
        writer.integer(row.number);
        writer.name(storage::name_text(row.name));
        writer.integer(row.bills);
        writer.integer(row.units);
        writer.real(row.total);
        writer.end_row();
        if (out.failed()) return;
        all.bills += row.bills;
        all.units += row.units;
        all.total += row.total;
    }
    if (f == format::txt) {
        writer.text("all");
        writer.text("");
        writer.integer(all.bills);
        writer.integer(all.units);
        writer.real(all.total);
        writer.end_row();
    }
    writer.finish();
}

}  // namespace

double shown_total(float price, std::int32_t units) {
    const double total = static_cast<double>(price) * units;
    if (!std::isfinite(total)) return total;
    char digits[number_text_room];
    char* end = put_fixed6(digits, total);
    double shown = 0;
    (void)std::from_chars(digits, end, shown);
    return shown;
}

storage::status write_summary(snapshot_file& customers, snapshot_file& bills, format f,
                              output_stream& out, summary_result& result) {
    customer_table table;
    if (storage::status s = read_customers(customers, table); !s.ok()) return s;
    if (storage::status s = add_bills(bills, table, result); !s.ok()) return s;
    write_rows(table, f, out);
    return storage::status::success();
}

}  // namespace report
