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
    name_field c_name{};
    std::int32_t c_id = 0;
    float price = 0;
};

struct bill {
    std::int32_t b_id = 0;
    std::int32_t cid = 0;
    name_field name{};
    float price = 0;
    std::int32_t unit = 0;
};

namespace customer_layout {
inline constexpr std::size_t name = 0;
inline constexpr std::size_t id = 20;
inline constexpr std::size_t price = 24;
inline constexpr std::size_t size = 28;
}  // namespace customer_layout

namespace bill_layout {
inline constexpr std::size_t id = 0;
inline constexpr std::size_t cid = 4;
inline constexpr std::size_t name = 8;
inline constexpr std::size_t price = 28;
inline constexpr std::size_t unit = 32;
inline constexpr std::size_t size = 36;
}  // namespace bill_layout

using customer_image = std::array<unsigned char, customer_layout::size>;
using bill_image = std::array<unsigned char, bill_layout::size>;

inline constexpr const char* customer_file = "cust.txt";
inline constexpr const char* bill_file = "bill1.txt";
inline constexpr const char* customer_counter_file = "cus.txt";
inline constexpr const char* bill_counter_file = "bi.txt";
inline constexpr const char* bill_rewrite_file = "temp.txt";

}  // namespace storage
