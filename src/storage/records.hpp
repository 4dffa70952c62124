// The two record layouts and the table of the register's files. Both
// records are stored as fixed-size images: fields one after another with no
// gaps, integers 32-bit two's complement and reals IEEE 754 single
// precision, all little-endian. The encoder and the decoder both take their
// offsets from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace storage {

inline constexpr std::size_t name_field_size = 20;
inline constexpr std::size_t max_name_length = name_field_size - 1;

// A zero-terminated name; bytes after the first zero carry no meaning.
using name_field = std::array<char, name_field_size>;

struct customer {
    name_field name{};
    std::int32_t number = 0;
    float price = 0;  // of each unit
};

struct bill {
    std::int32_t number = 0;
    std::int32_t customer_number = 0;
    name_field name{};  // the customer's, copied when the bill is made
    float price = 0;    // of each unit, copied likewise
    std::int32_t units = 0;
};

// Offsets of the fields in the record images.
namespace customer_layout {
inline constexpr std::size_t name = 0;
inline constexpr std::size_t number = 20;
inline constexpr std::size_t price = 24;
inline constexpr std::size_t size = 28;
}  // namespace customer_layout

namespace bill_layout {
inline constexpr std::size_t number = 0;
inline constexpr std::size_t customer_number = 4;
inline constexpr std::size_t name = 8;
inline constexpr std::size_t price = 28;
inline constexpr std::size_t units = 32;
inline constexpr std::size_t size = 36;
}  // namespace bill_layout

// Each field starts where the one before it ends, and the last ends at the
// record's size.
static_assert(customer_layout::name == 0);
static_assert(customer_layout::number == customer_layout::name + sizeof(customer::name));
static_assert(customer_layout::price == customer_layout::number + sizeof(customer::number));
static_assert(customer_layout::size == customer_layout::price + sizeof(customer::price));

static_assert(bill_layout::number == 0);
static_assert(bill_layout::customer_number == bill_layout::number + sizeof(bill::number));
static_assert(bill_layout::name == bill_layout::customer_number + sizeof(bill::customer_number));
static_assert(bill_layout::price == bill_layout::name + sizeof(bill::name));
static_assert(bill_layout::units == bill_layout::price + sizeof(bill::price));
static_assert(bill_layout::size == bill_layout::units + sizeof(bill::units));

using customer_image = std::array<unsigned char, customer_layout::size>;
using bill_image = std::array<unsigned char, bill_layout::size>;

// The register's files, each at a fixed name in its folder: the two record
// files, their counters, the transient files that hold a file's new
// content beside it until the rename puts it in that file's place, and the
// mark of a correction under way (edit_mark.hpp). Every list of the
// register's names is read from this table.
enum class register_file {
    customers,
    bills,
    customer_counter,
    bill_counter,
    bill_rewrite,
    customer_rewrite,
    customer_counter_new,
    bill_counter_new,
    edit_mark,
};

enum class file_role { records, counter, transient, mark };

struct register_entry {
    register_file file;
    const char* name;
    file_role role;
    register_file beside;  // a transient file's: the file it replaces; else its own
};

inline constexpr std::array register_table = {
    register_entry{register_file::customers, "cust.txt", file_role::records,
                   register_file::customers},
    register_entry{register_file::bills, "bill1.txt", file_role::records, register_file::bills},
    register_entry{register_file::customer_counter, "cus.txt", file_role::counter,
                   register_file::customer_counter},
    register_entry{register_file::bill_counter, "bi.txt", file_role::counter,
                   register_file::bill_counter},
    register_entry{register_file::bill_rewrite, "temp.txt", file_role::transient,
                   register_file::bills},
    register_entry{register_file::customer_rewrite, "cust.txt.new", file_role::transient,
                   register_file::customers},
    register_entry{register_file::customer_counter_new, "cus.txt.new", file_role::transient,
                   register_file::customer_counter},
    register_entry{register_file::bill_counter_new, "bi.txt.new", file_role::transient,
                   register_file::bill_counter},
    register_entry{register_file::edit_mark, "edit.txt", file_role::mark, register_file::edit_mark},
};

constexpr const register_entry& entry_of(register_file f) {
    return register_table[static_cast<std::size_t>(f)];
}

constexpr const char* name_of(register_file f) {
    return entry_of(f).name;
}

constexpr bool is_data_file(const register_entry& e) {
    return e.role == file_role::records || e.role == file_role::counter;
}

// Each entry sits at its file's place, and a transient file stands beside a
// data file.
constexpr bool table_is_sound() {
    for (std::size_t i = 0; i < register_table.size(); ++i) {
        const register_entry& e = register_table[i];
        if (static_cast<std::size_t>(e.file) != i) return false;
        if ((e.role == file_role::transient) == (e.beside == e.file)) return false;
        if (e.role == file_role::transient && !is_data_file(entry_of(e.beside))) return false;
    }
    return true;
}
static_assert(table_is_sound());

inline constexpr const char* customer_file = name_of(register_file::customers);
inline constexpr const char* bill_file = name_of(register_file::bills);
inline constexpr const char* customer_counter_file = name_of(register_file::customer_counter);
inline constexpr const char* bill_counter_file = name_of(register_file::bill_counter);
inline constexpr const char* bill_rewrite_file = name_of(register_file::bill_rewrite);
inline constexpr const char* customer_rewrite_file = name_of(register_file::customer_rewrite);
inline constexpr const char* customer_counter_new_file =
    name_of(register_file::customer_counter_new);
inline constexpr const char* bill_counter_new_file = name_of(register_file::bill_counter_new);
inline constexpr const char* edit_mark_file = name_of(register_file::edit_mark);

}  // namespace storage
