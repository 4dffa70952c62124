/*
 * Finds customers by number in a mapped file. map() makes the records readable, fillers gather
 * what their stretches show, and seal() joins them to settle how to search: by arithmetic, by
 * halving, or through a sorted index of positions. Searches need seal() done first, and seal()
 * itself reads the mapped records when it has to sort.
 */
#include "report/customer_table.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "storage/coding.hpp"

namespace report {

customer_table::~customer_table() {
    if (mapped_bytes_ > 0) (void)::munmap(const_cast<unsigned char*>(records_), mapped_bytes_);
}

storage::status customer_table::map(const storage::file& f, std::uint64_t records, const char* path) {
    const auto bytes = static_cast<std::size_t>(records * storage::customer_layout::size);
    // mmap rejects a length of zero, so an empty file succeeds with nothing mapped, and the
    // destructor then has nothing to unmap.
    if (bytes == 0) return storage::status::success();
    void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, f.fd(), 0);
    if (p == MAP_FAILED) return storage::status::failure("read", path, errno);
    records_ = static_cast<const unsigned char*>(p);
    mapped_bytes_ = bytes;
    return storage::status::success();
}

std::int32_t customer_table::number_at(std::size_t position) const {
    return storage::customer_number_of(record(position));
}

void customer_table::seal(const std::vector<const filler*>& stretches) {
    const filler* before = nullptr;
    for (const filler* s : stretches) {
        // next_ is a position in the whole file, not a count within the stretch, so the last
        // stretch leaves the total here, even if it is empty.
        size_ = s->next_;
        // An empty stretch has only placeholder numbers; before stays at the last stretch that
        // held records.
        if (s->empty()) continue;
        const bool after = before == nullptr || s->first_ > before->last_;
        // Widened to 64 bits, because last_ + 1 would overflow at the largest int32. Stretches 1
        // to 5 and 6 to 9 keep one_more_each_; 1 to 5 and 8 to 9 keep only rising_.
        const bool next = before == nullptr || static_cast<std::int64_t>(s->first_) == before->last_ + std::int64_t{1};
        one_more_each_ = one_more_each_ && s->one_more_each_ && next;
        rising_ = rising_ && s->rising_ && after;
        highest_ = before == nullptr ? s->highest_ : std::max(highest_, s->highest_);
        if (before == nullptr) first_ = s->first_;
        before = s;
    }
    // Position order is number order here, so by_number_ stays empty, which for_each_repeat takes
    // to mean no repeats.
    if (rising_) return;
    by_number_.resize(size_);
    std::iota(by_number_.begin(), by_number_.end(), 0U);
    // Stable, so that the first record of a number comes first.
    std::stable_sort(by_number_.begin(), by_number_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return number_at(a) < number_at(b); });
}

std::size_t customer_table::find_by_number(std::int32_t number) const {
    std::size_t at = none;
    if (rising_) {
        std::size_t low = 0;
        std::size_t high = size_;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (number_at(mid) < number) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        at = low < size_ ? low : none;
    } else {
        auto found = std::lower_bound(by_number_.begin(), by_number_.end(), number,
                                      [&](std::uint32_t i, std::int32_t value) { return number_at(i) < value; });
        if (found != by_number_.end()) at = *found;
    }
    // Both searches stop at the first number not below the one sought, which may be a larger one:
    // among 2, 5, 9 a search for 6 stops at position 2, finds 9 there and gives none.
    return at != none && number_at(at) == number ? at : none;
}

void customer_table::for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const {
    // Rising numbers cannot repeat; otherwise the index has them side by side.
    for (std::size_t i = 0; i < by_number_.size();) {
        // The run from i to j shares one number: records numbered 7, 3, 7 are indexed as 3, 7, 7
        // and give one call, repeated(7, 2).
        std::size_t j = i;
        while (j < by_number_.size() && number_at(by_number_[j]) == number_at(by_number_[i])) ++j;
        if (j - i > 1) repeated(number_at(by_number_[i]), j - i);
        i = j;
    }
}

}  // namespace report
