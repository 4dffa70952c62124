// Field-by-field little-endian coding of records, independent of the
// compiler's struct layout and the machine's byte order. Decoders read
// exactly the record size from the pointer they are given.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "storage/records.hpp"

namespace storage {

inline void encode_fixed32(unsigned char* dst, std::uint32_t v) {
    dst[0] = static_cast<unsigned char>(v);
    dst[1] = static_cast<unsigned char>(v >> 8);
    dst[2] = static_cast<unsigned char>(v >> 16);
    dst[3] = static_cast<unsigned char>(v >> 24);
}

inline std::uint32_t decode_fixed32(const unsigned char* src) {
    return static_cast<std::uint32_t>(src[0]) | static_cast<std::uint32_t>(src[1]) << 8 |
           static_cast<std::uint32_t>(src[2]) << 16 | static_cast<std::uint32_t>(src[3]) << 24;
}

inline std::int32_t decode_int32(const unsigned char* src) {
    return static_cast<std::int32_t>(decode_fixed32(src));
}

inline float decode_float(const unsigned char* src) {
    return std::bit_cast<float>(decode_fixed32(src));
}

// Only the number fields are needed to match a record, so scans read these
// without decoding the whole record.
inline std::int32_t customer_number_of(const unsigned char* image) {
    return decode_int32(image + customer_layout::number);
}
inline std::int32_t bill_number_of(const unsigned char* image) {
    return decode_int32(image + bill_layout::number);
}
inline std::int32_t bill_customer_number_of(const unsigned char* image) {
    return decode_int32(image + bill_layout::customer_number);
}

// One field in place, for a change that keeps the record's other bytes as
// they are.
void encode_name(unsigned char* field, const name_field& name);
// A name given as text, cut as make_name cuts it.
void encode_name(unsigned char* field, std::string_view text);
void encode_float(unsigned char* field, float v);

customer_image encode(const customer& c);
bill_image encode(const bill& b);
// A bill whose name is given as text, as encode(b) with make_name(name).
bill_image encode_bill(std::int32_t number, std::int32_t customer_number, std::string_view name,
                       float price, std::int32_t units);
customer decode_customer(const unsigned char* image);
bill decode_bill(const unsigned char* image);

// A name field holding text: at most 19 characters kept, the rest zero.
name_field make_name(std::string_view text);
// The text of a name field, up to its first zero byte (or all 20 bytes of a
// damaged field that has none); bytes after the zero mean nothing.
std::string_view name_text(const name_field& name);
// The same, of the field as it lies in a record image.
std::string_view name_text(const unsigned char* field);

// A bill's total as every program shows it: the single-precision price,
// widened, times the units, rounded once in double precision.
inline double bill_total(float price, std::int32_t units) {
    return static_cast<double>(price) * units;
}
inline double bill_total(const bill& b) {
    return bill_total(b.price, b.units);
}

}  // namespace storage
