#include "import/made_records.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// Written in place of encode's: a sheet's bill is mostly numbers, its name
// none yet.
void made_records::add_bill(std::int32_t number, std::int32_t customer, std::string_view name,
                            float price, std::int32_t units) {
    namespace layout = storage::bill_layout;
    std::array<unsigned char, layout::size> image{};  // the name's bytes zeros past its end
    storage::encode_fixed32(image.data() + layout::number, static_cast<std::uint32_t>(number));
    storage::encode_fixed32(image.data() + layout::customer_number,
                            static_cast<std::uint32_t>(customer));
    if (!name.empty())
        std::memcpy(image.data() + layout::name, name.data(),
                    std::min(name.size(), storage::max_name_length));
    storage::encode_fixed32(image.data() + layout::price, std::bit_cast<std::uint32_t>(price));
    storage::encode_fixed32(image.data() + layout::units, static_cast<std::uint32_t>(units));
    append(image);
}

std::int32_t made_records::number(std::size_t i) const {
    return storage::decode_int32(image(i) + number_at_);
}

void made_records::set_number(std::size_t i, std::int32_t number) {
    storage::encode_fixed32(images_.data() + i * record_size_ + number_at_,
                            static_cast<std::uint32_t>(number));
}

// As encode_name writes one: the bytes after the name are zeros.
void made_records::set_name(std::size_t i, std::string_view name) {
    unsigned char* field = images_.data() + i * record_size_ + storage::bill_layout::name;
    std::memset(field, 0, storage::name_field_size);
    std::memcpy(field, name.data(), std::min(name.size(), storage::max_name_length));
}

void made_records::set_price(std::size_t i, float price) {
    storage::encode_fixed32(images_.data() + i * record_size_ + storage::bill_layout::price,
                            std::bit_cast<std::uint32_t>(price));
}

float made_records::price(std::size_t i) const {
    return storage::decode_float(image(i) + storage::bill_layout::price);
}

std::int32_t made_records::units(std::size_t i) const {
    return storage::decode_int32(image(i) + storage::bill_layout::units);
}

}  // namespace import
