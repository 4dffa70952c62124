// What an import makes: the records' images one after another in the
// sheet's order, as the record file will hold them. Made once, they are
// compared by the look for the sheet in the file, numbered, written and
// listed: a row is held as its record and nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "import/sheet_rows.hpp"
#include "storage/records.hpp"

namespace import {

class made_records {
  public:
    explicit made_records(sheet_kind kind = sheet_kind::customers);

    sheet_kind kind() const { return kind_; }
    std::size_t record_size() const { return record_size_; }
    std::size_t count() const { return images_.size() / record_size_; }
    bool empty() const { return images_.empty(); }
    std::span<const unsigned char> images() const { return images_; }

    void reserve(std::size_t records) { images_.reserve(records * record_size_); }
    // Of the kind made: a customer or a bill.
    void add(const storage::customer& c);
    void add(const storage::bill& b);
    // A bill whose name is this text, cut as a record holds one.
    void add_bill(std::int32_t number, std::int32_t customer, std::string_view name, float price,
                  std::int32_t units);
    void clear() { images_.clear(); }

    std::int32_t number(std::size_t i) const;
    void set_number(std::size_t i, std::int32_t number);
    // Of a bill: a name is cut as a record holds one.
    void set_name(std::size_t i, std::string_view name);
    void set_price(std::size_t i, float price);
    float price(std::size_t i) const;
    std::int32_t units(std::size_t i) const;

  private:
    const unsigned char* image(std::size_t i) const { return images_.data() + i * record_size_; }
    void append(std::span<const unsigned char> image);

    sheet_kind kind_;
    std::size_t record_size_;
    std::size_t number_at_;
    std::vector<unsigned char> images_;
};

}  // namespace import
