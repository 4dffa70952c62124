/*
 * Tells whether the records of one file all stand in another, in the same order. Each file is read
 * through its own record_reader_at, which holds one block at a time, while compare_leftover walks
 * the leftover and find_from looks for each record further on in the other file. The search
 * position only moves forward, until a record is missed; then one search from the start settles
 * the answer. A failed or short read ends the comparison with its error.
 */
#include "report/check/leftover_records.hpp"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace report {
namespace {

constexpr std::size_t block_records = 2048;

// The records of one file, read a block at a time as they are asked for.
class record_reader_at {
  public:
    // A null file counts as no records, so load, which uses the file, is never reached for it.
    // record_size must not be zero, as the count is divided by it; bytes after the last whole
    // record are left out.
    record_reader_at(record_file_view view, std::size_t record_size)
        : view_(view),
          record_size_(record_size),
          count_(view.file == nullptr ? 0 : view.size / record_size),
          block_(record_size * block_records) {}

    std::uint64_t count() const { return count_; }

    // The index-th record (from 0, below count()), or null when the read
    // failed (said by error()).
    const unsigned char* record(std::uint64_t index) {
        // Blocks start at multiples of 2048: record 5000 loads from 4096 and is then the 904th
        // after the block's first. held_ starts at 0, so the first call loads. The pointer handed
        // out is good only until a later call loads another block.
        if (index < first_ || index >= first_ + held_) {
            if (!load(index - index % block_records)) return nullptr;
        }
        return block_.data() + (index - first_) * record_size_;
    }
    const storage::status& error() const { return error_; }

  private:
    bool load(std::uint64_t first) {
        // The last block may be shorter; index below count() keeps this subtraction from wrapping.
        const std::uint64_t records = std::min<std::uint64_t>(block_records, count_ - first);
        const std::size_t want = static_cast<std::size_t>(records) * record_size_;
        const storage::result<std::size_t> got =
            view_.file->read_full_at(block_.data(), want, static_cast<off_t>(first * record_size_));
        if (!got.ok()) {
            error_ = got.error;
            return false;
        }
        // The size was taken before this read, so fewer bytes than asked for mean that the file
        // has since become shorter.
        if (got.value < want) {
            error_ = storage::status::refusal(storage::error_kind::shrank, view_.file->path());
            return false;
        }
        first_ = first;
        held_ = records;
        return true;
    }

    record_file_view view_;
    std::size_t record_size_;
    std::uint64_t count_;
    std::vector<unsigned char> block_;
    std::uint64_t first_ = 0;
    std::uint64_t held_ = 0;
    storage::status error_ = storage::status::success();
};

// Where the record stands in the file from position on: its index, or the
// file's count when it is not there.
storage::result<std::uint64_t> find_from(record_reader_at& file, std::uint64_t position,
                                         const unsigned char* wanted, std::size_t record_size) {
    for (; position < file.count(); ++position) {
        const unsigned char* image = file.record(position);
        if (image == nullptr) return {file.error()};
        if (std::memcmp(image, wanted, record_size) == 0) break;
    }
    return {.value = position};
}

}  // namespace

storage::result<leftover_holds> compare_leftover(record_file_view leftover, record_file_view beside,
                                                 std::size_t record_size) {
    record_reader_at left(leftover, record_size);
    record_reader_at file(beside, record_size);
    std::vector<unsigned char> wanted(record_size);
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < left.count(); ++i) {
        const unsigned char* image = left.record(i);
        if (image == nullptr) return {left.error()};
        std::memcpy(wanted.data(), image, record_size);
        storage::result<std::uint64_t> at = find_from(file, position, wanted.data(), record_size);
        if (!at.ok()) return {at.error};
        // Searching on from just after the match keeps the order. With A B C D in the file, a
        // leftover of B D matches at 1 and 3, and nothing more is found in it.
        if (at.value < file.count()) {
            position = at.value + 1;
            continue;
        }
        // Not after the last one matched: earlier, or nowhere at all.
        storage::result<std::uint64_t> anywhere = find_from(file, 0, wanted.data(), record_size);
        if (!anywhere.ok()) return {anywhere.error};
        // With A B C D in the file, a leftover of C B misses B after C but finds it at 1: another
        // order. A leftover of B X finds X nowhere: more. A record the leftover holds twice and
        // the file once also counts as another order.
        return {.value = anywhere.value < file.count() ? leftover_holds::another_order
                                                       : leftover_holds::more};
    }
    return {.value = leftover_holds::nothing_more};
}

}  // namespace report
