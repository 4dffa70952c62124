/*
 * Keeps records as one run of bytes, record i starting at i * record_size_, and reads or changes
 * single fields in place. The kind given to the constructor sets the record size and where the
 * number lies. Callers must add records of that kind alone, since count() divides the bytes by
 * that size, and must keep i below count().
 */
#include "import/made_records.hpp"

#include "storage/coding.hpp"

namespace import {

made_records::made_records(sheet_kind kind)
    : kind_(kind),
      record_size_(kind == sheet_kind::customers ? storage::customer_layout::size
                                                 : storage::bill_layout::size),
      number_at_(kind == sheet_kind::customers ? storage::customer_layout::number
                                               : storage::bill_layout::number) {}

// Room was reserved: the images are copied in, never zeroed first.
void made_records::append(std::span<const unsigned char> image) {
    images_.insert(images_.end(), image.begin(), image.end());
}

void made_records::add(const storage::customer& c) {
    append(storage::encode(c));
}

void made_records::add(const storage::bill& b) {
    append(storage::encode(b));
}

void made_records::add_bill(std::int32_t number, std::int32_t customer, std::string_view name,
                            float price, std::int32_t units) {
    append(storage::encode_bill(number, customer, name, price, units));
}

std::int32_t made_records::number(std::size_t i) const {
    return storage::decode_int32(image(i) + number_at_);
}

// Changes the number's bytes alone, so a record made with 0 can be numbered once the last number
// issued is known.
void made_records::set_number(std::size_t i, std::int32_t number) {
    storage::encode_fixed32(images_.data() + i * record_size_ + number_at_,
                            static_cast<std::uint32_t>(number));
}

// The offset is a bill's: on customer records it would write over other fields.
void made_records::set_name(std::size_t i, std::string_view name) {
    storage::encode_name(images_.data() + i * record_size_ + storage::bill_layout::name, name);
}

void made_records::set_price(std::size_t i, float price) {
    storage::encode_float(images_.data() + i * record_size_ + storage::bill_layout::price, price);
}

// Read from the image, so a sum uses the price as the record holds it.
float made_records::price(std::size_t i) const {
    return storage::decode_float(image(i) + storage::bill_layout::price);
}

std::int32_t made_records::units(std::size_t i) const {
    return storage::decode_int32(image(i) + storage::bill_layout::units);
}

}  // namespace import
