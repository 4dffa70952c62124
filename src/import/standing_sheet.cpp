#include "import/standing_sheet.hpp"

#include <cstring>

#include "storage/coding.hpp"

namespace import {
namespace {

bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t from, std::size_t n) {
    return std::memcmp(a + from, b + from, n) == 0;
}

// Bytes after a name's zero mean nothing, so names compare as texts.
bool same_customer(const unsigned char* a, const unsigned char* b) {
    using namespace storage::customer_layout;
    return same_bytes(a, b, price, size - price) &&
           storage::name_text(a + name) == storage::name_text(b + name);
}

// The cheap fields first: most records are another customer's.
bool same_bill(const unsigned char* a, const unsigned char* b) {
    using namespace storage::bill_layout;
    return same_bytes(a, b, customer_number, name - customer_number) &&
           same_bytes(a, b, price, size - price) &&
           storage::name_text(a + name) == storage::name_text(b + name);
}

}  // namespace

standing_sheet standing_sheet::of_customers(std::span<const unsigned char> images) {
    using namespace storage::customer_layout;
    return standing_sheet(images, size, same_customer, number, price);
}

standing_sheet standing_sheet::of_bills(std::span<const unsigned char> images) {
    using namespace storage::bill_layout;
    return standing_sheet(images, size, same_bill, number, customer_number);
}

standing_sheet::standing_sheet(std::span<const unsigned char> images, std::size_t record_size,
                               same_fn same, std::size_t number_at, std::size_t key_at)
    : images_(images),
      size_(record_size),
      rows_(images_.size() / record_size),
      same_(same),
      number_at_(number_at),
      key_at_(key_at),
      fallback_(rows_, 0),
      numbers_(rows_, 0) {
    // Each row's longest run of rows that both starts the sheet and ends
    // at that row, shorter than the row's own prefix.
    std::size_t k = 0;
    for (std::size_t i = 1; i < rows_; ++i) {
        while (k > 0 && !same_(row(i), row(k))) k = fallback_[k - 1];
        if (same_(row(i), row(k))) ++k;
        fallback_[i] = k;
    }
}

void standing_sheet::feed_one(const unsigned char* record) {
    const std::size_t at = oldest_;
    oldest_ = oldest_ + 1 == rows_ ? 0 : oldest_ + 1;
    ++fed_;
    // Most records start no run and end none: their numbers are never asked for.
    if (matched_ == 0 && std::memcmp(record + key_at_, row(0) + key_at_, 4) != 0) return;
    numbers_[at] = storage::decode_int32(record + number_at_);
    for (;;) {
        if (same_(record, row(matched_))) {
            ++matched_;
            break;
        }
        if (matched_ == 0) break;
        matched_ = fallback_[matched_ - 1];
    }
    if (matched_ < rows_) return;
    // The oldest number kept is the run's first record's.
    last_run_ = standing_run{rows_, numbers_[oldest_], numbers_[at]};
    last_run_end_ = fed_;
    matched_ = fallback_[rows_ - 1];
}

void standing_sheet::feed(const unsigned char* records, std::size_t count) {
    if (rows_ == 0) return;
    for (std::size_t i = 0; i < count; ++i) feed_one(records + i * size_);
}

std::optional<standing_run> standing_sheet::found() const {
    if (rows_ == 1 && last_run_end_ != fed_) return std::nullopt;
    return last_run_;
}

}  // namespace import
