#include "report/summary.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "report/customer_positions.hpp"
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

// The amount of a sum beyond the exact one, in double as the display's.
double in_double(millionths amount) {
    return static_cast<double>(amount) / 1e6;
}

// The customers in file order, each found by its number as check finds it
// (customer_positions.hpp).
class customer_table {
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

    // A bill's total, to its row's sum exactly, as the display shows it. A
    // total that is not finite, or so large that the sum would not fit 128
    // bits, goes into a sum of the row's in double instead.
    void add_total(customer_sums& row, float price, std::int32_t units) {
        millionths amount = 0;
        millionths sum = 0;
        if (to_millionths(static_cast<double>(price) * units, amount) &&
            !__builtin_add_overflow(row.total.get(), amount, &sum)) {
            row.total.set(sum);
            return;
        }
        beyond_[static_cast<std::size_t>(&row - rows_.data())] += shown_total(price, units);
    }

    const std::vector<customer_sums>& rows() const { return rows_; }
    // The rows' sums in double, by row, for the few rows that have one.
    const std::map<std::size_t, double>& beyond() const { return beyond_; }

  private:
    std::vector<customer_sums> rows_;
    customer_positions positions_;
    std::map<std::size_t, double> beyond_;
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
        table.add_total(*row, b.price, b.units);
        return false;
    });
}

// A total as it is written: exact, or in double with what went beyond.
struct shown_sum {
    millionths exact = 0;
    std::optional<double> beyond;

    void write(table_writer& writer) const {
        if (beyond) {
            writer.real(in_double(exact) + *beyond);
        } else {
            writer.amount(exact);
        }
    }

    void add(const shown_sum& other) {
        millionths sum = 0;
        if (__builtin_add_overflow(exact, other.exact, &sum)) {
            beyond = beyond.value_or(0) + in_double(other.exact);
        } else {
            exact = sum;
        }
        if (other.beyond) beyond = beyond.value_or(0) + *other.beyond;
    }
};

void write_rows(const customer_table& table, format f, output_stream& out) {
    table_writer writer(f, summary_columns, out);
    writer.begin();
    std::int64_t bills = 0;
    std::int64_t units = 0;
    shown_sum all;
    auto beyond = table.beyond().begin();
    const std::vector<customer_sums>& rows = table.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const customer_sums& row = rows[i];
        shown_sum total{row.total.get(), std::nullopt};
        if (beyond != table.beyond().end() && beyond->first == i) total.beyond = (beyond++)->second;
        writer.integer(row.number);
        writer.name(storage::name_text(row.name));
        writer.integer(row.bills);
        writer.integer(row.units);
        total.write(writer);
        writer.end_row();
        if (out.failed()) return;
        bills += row.bills;
        units += row.units;
        all.add(total);
    }
    if (f == format::txt) {
        writer.text("all");
        writer.text("");
        writer.integer(bills);
        writer.integer(units);
        all.write(writer);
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
