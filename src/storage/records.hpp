// The two record layouts and the names of the data files. Both records are
// stored as fixed-size images: fields one after another with no gaps,
// integers 32-bit two's complement and reals IEEE 754 single precision, all
// little-endian. The encoder and the decoder both take their offsets from
// here.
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

inline constexpr const char* customer_file = "cust.txt";
inline constexpr const char* bill_file = "bill1.txt";
inline constexpr const char* customer_counter_file = "cus.txt";
inline constexpr const char* bill_counter_file = "bi.txt";

// The program's own transient files: each new content of a file it
// replaces whole, under its name until the rename.
inline constexpr const char* bill_rewrite_file = "temp.txt";
inline constexpr const char* customer_rewrite_file = "cust.txt.new";
inline constexpr const char* customer_counter_new_file = "cus.txt.new";
inline constexpr const char* bill_counter_new_file = "bi.txt.new";
inline constexpr const char* transient_files[] = {bill_rewrite_file, customer_rewrite_file,
                                                  customer_counter_new_file, bill_counter_new_file};

}  // namespace storage
