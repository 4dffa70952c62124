/*
 * Turns customers and bills into fixed-size byte images and back, field by field at the offsets
 * the layouts give, so the padding of the structs in memory never reaches an image. Integers and
 * floats both pass through 32-bit words. Names fill a fixed field, and name_text finds where their
 * text ends.
 */
#include "storage/coding.hpp"

#include <algorithm>

namespace storage {
namespace {

// Copies the field whole, with whatever follows the terminator, so encoding a decoded record need
// not give the same bytes back.
name_field decode_name(const unsigned char* src) {
    name_field name{};
    std::memcpy(name.data(), src, name_field_size);
    return name;
}

// The cast wraps modulo 2^32, so -1 is written as 0xFFFFFFFF.
void encode_int32(unsigned char* dst, std::int32_t v) {
    encode_fixed32(dst, static_cast<std::uint32_t>(v));
}

}  // namespace

void encode_name(unsigned char* dst, const name_field& name) {
    // Bytes after the terminator are written as zeros, whatever the field held.
    encode_name(dst, name_text(name));
}

void encode_name(unsigned char* dst, std::string_view text) {
    std::memset(dst, 0, name_field_size);
    // Text beyond max_name_length bytes is cut, which may split a multi-byte character. The test
    // keeps the null pointer of a default string_view away from memcpy.
    if (!text.empty()) std::memcpy(dst, text.data(), std::min(text.size(), max_name_length));
}

// Stores the bit pattern, not a rounded number: 1.0 becomes 0x3F800000.
void encode_float(unsigned char* dst, float v) {
    encode_fixed32(dst, std::bit_cast<std::uint32_t>(v));
}

customer_image encode(const customer& c) {
    customer_image image{};
    encode_name(image.data() + customer_layout::name, c.name);
    encode_int32(image.data() + customer_layout::number, c.number);
    encode_float(image.data() + customer_layout::price, c.price);
    return image;
}

bill_image encode(const bill& b) {
    return encode_bill(b.number, b.customer_number, name_text(b.name), b.price, b.units);
}

bill_image encode_bill(std::int32_t number, std::int32_t customer_number, std::string_view name,
                       float price, std::int32_t units) {
    bill_image image{};
    encode_int32(image.data() + bill_layout::number, number);
    encode_int32(image.data() + bill_layout::customer_number, customer_number);
    encode_name(image.data() + bill_layout::name, name);
    encode_float(image.data() + bill_layout::price, price);
    encode_int32(image.data() + bill_layout::units, units);
    return image;
}

customer decode_customer(const unsigned char* image) {
    customer c;
    c.name = decode_name(image + customer_layout::name);
    c.number = decode_int32(image + customer_layout::number);
    c.price = decode_float(image + customer_layout::price);
    return c;
}

bill decode_bill(const unsigned char* image) {
    bill b;
    b.number = decode_int32(image + bill_layout::number);
    b.customer_number = decode_int32(image + bill_layout::customer_number);
    b.name = decode_name(image + bill_layout::name);
    b.price = decode_float(image + bill_layout::price);
    b.units = decode_int32(image + bill_layout::units);
    return b;
}

name_field make_name(std::string_view text) {
    name_field name{};
    std::size_t n = std::min(text.size(), max_name_length);
    std::memcpy(name.data(), text.data(), n);
    return name;
}

// The search stops at the field's end, so a field without a zero byte gives all name_field_size
// bytes, while "Ann" and a zero gives 3. The view points into the field and is valid only as long
// as it is.
std::string_view name_text(const unsigned char* field) {
    const auto* text = reinterpret_cast<const char*>(field);
    const void* zero = std::memchr(text, '\0', name_field_size);
    return {text, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                  : name_field_size};
}

std::string_view name_text(const name_field& name) {
    return name_text(reinterpret_cast<const unsigned char*>(name.data()));
}

}  // namespace storage
