// Whether the records a sheet makes already stand in the record file they
// would extend, one after another in the same order: the sheet was
// imported before. The file's records are fed in the order of the one read
// that copies the file anyway, so the look costs no read of its own; the
// sheet is matched as a string of records (each compared but for its
// number), never going back in the file, in memory that grows with the
// sheet's rows only. The same walk finds the highest number fed, which the
// import needs too: the records are looked at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "storage/records.hpp"

namespace import {

// The records of the file that the sheet's rows already are.
struct standing_run {
    std::size_t count = 0;
    std::int32_t first = 0;  // the numbers of the first and last of them
    std::int32_t last = 0;
};

// The images are the caller's and must outlive the look: the same images
// are written once the look is done.
class standing_sheet {
  public:
    static standing_sheet of_customers(std::span<const unsigned char> images);
    static standing_sheet of_bills(std::span<const unsigned char> images);

    // The file's next count records, in file order.
    void feed(const unsigned char* records, std::size_t count);

    // The highest number among the records fed, or 0 when none is higher.
    std::int32_t highest_number() const { return highest_; }

    // The last place where the sheet stands in what was fed. A sheet of one
    // row stands only as the file's last record: one reading equal to an
    // older bill is a customer's steady month.
    std::optional<standing_run> found() const;

  private:
    using same_fn = bool (*)(const unsigned char*, const unsigned char*);

    standing_sheet(std::span<const unsigned char> images, std::size_t record_size, same_fn same,
                   std::size_t number_at, std::size_t key_at);
    const unsigned char* row(std::size_t i) const { return images_.data() + i * size_; }
    void feed_one(const unsigned char* record);

    std::span<const unsigned char> images_;  // the sheet's records, one after another
    std::size_t size_;
    std::size_t rows_;
    same_fn same_;
    std::size_t number_at_;  // where a record's number is
    // A 32-bit field most of the file's records differ in from the sheet's
    // first row: it turns them away before the whole record is compared.
    std::size_t key_at_;
    std::uint32_t key_ = 0;  // the first row's
    // For each row, how many rows before it the sheet can start again with
    // when the record after them is not the next row.
    std::unique_ptr<std::size_t[]> fallback_;
    // The numbers of the last records fed one by one (those that start no
    // run while none goes on are passed over, but a run's records are
    // always fed one by one, one after another); the oldest, the next to
    // go, at oldest_. A place is read only after a run wrote it: the
    // memory is not cleared first, and the places no run reaches are never
    // touched.
    std::unique_ptr<std::int32_t[]> numbers_;
    std::size_t oldest_ = 0;
    std::size_t matched_ = 0;  // rows matched by the last records fed
    std::size_t fed_ = 0;
    std::optional<standing_run> last_run_;
    std::size_t last_run_end_ = 0;  // records fed when it was found
    std::int32_t highest_ = 0;
};

}  // namespace import
