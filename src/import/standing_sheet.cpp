#include "import/standing_sheet.hpp"

#include <algorithm>
#include <array>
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

// Where the fields a walk reads stand in a record.
struct fields {
    std::size_t size;
    std::size_t number_at;
    std::size_t key_at;
};

// How many of the count records, from the first, hold another value than
// key at key_at; highest is raised to the highest number among them. Most
// records of a file are of this kind, so they go by in groups that cost one
// branch each, and each place of a group keeps a highest of its own so that
// no record waits for the one before. A group cut short by a record of key
// may raise highest by the records from it on too: they are fed next.
std::size_t others_first(const unsigned char* records, std::size_t count, const fields& f,
                         std::uint32_t key, std::int32_t& highest) {
    constexpr std::size_t group = 8;
    std::array<std::int32_t, group> highs;
    highs.fill(highest);
    std::size_t i = 0;
    for (; i + group <= count; i += group) {
        const unsigned char* const first = records + i * f.size;
        bool any = false;
        for (std::size_t k = 0; k < group; ++k) {
            const unsigned char* const record = first + k * f.size;
            highs[k] = std::max(highs[k], storage::decode_int32(record + f.number_at));
            any |= storage::decode_fixed32(record + f.key_at) == key;
        }
        if (any) break;
    }
    highest = *std::max_element(highs.begin(), highs.end());
    for (; i < count; ++i) {
        const unsigned char* const record = records + i * f.size;
        if (storage::decode_fixed32(record + f.key_at) == key) break;
        highest = std::max(highest, storage::decode_int32(record + f.number_at));
    }
    return i;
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
      fallback_(std::make_unique_for_overwrite<std::size_t[]>(rows_)),
      numbers_(std::make_unique_for_overwrite<std::int32_t[]>(rows_)) {
    if (rows_ > 0) {
        key_ = storage::decode_fixed32(row(0) + key_at_);
        fallback_[0] = 0;
    }
    // Each row's longest run of rows that both starts the sheet and ends
    // at that row, shorter than the row's own prefix.
    std::size_t k = 0;
    for (std::size_t i = 1; i < rows_; ++i) {
        while (k > 0 && !same_(row(i), row(k))) k = fallback_[k - 1];
        if (same_(row(i), row(k))) ++k;
        fallback_[i] = k;
    }
}

// A record that may start a run, or goes on with one.
void standing_sheet::feed_one(const unsigned char* record) {
    const std::int32_t number = storage::decode_int32(record + number_at_);
    highest_ = std::max(highest_, number);
    ++fed_;
    if (rows_ == 0) return;
    const std::size_t at = oldest_;
    oldest_ = oldest_ + 1 == rows_ ? 0 : oldest_ + 1;
    numbers_[at] = number;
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
    const fields f{size_, number_at_, key_at_};
    for (std::size_t i = 0; i < count; ++i) {
        // Where many records hold the key (a price most customers pay), the
        // next one is looked at before a walk is started for others.
        if (matched_ == 0 && storage::decode_fixed32(records + i * size_ + key_at_) != key_) {
            const std::size_t others =
                others_first(records + i * size_, count - i, f, key_, highest_);
            fed_ += others;
            i += others;
            if (i == count) return;
        }
        feed_one(records + i * size_);
    }
}

std::optional<standing_run> standing_sheet::found() const {
    if (rows_ == 1 && last_run_end_ != fed_) return std::nullopt;
    return last_run_;
}

}  // namespace import
