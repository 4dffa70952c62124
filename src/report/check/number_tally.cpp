#include "report/check/number_tally.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace report {
namespace {

// Room for numbers well past the count of records (counters restored from
// a backup, bills deleted), and never less than a page of bits.
constexpr std::uint64_t bits_per_record = 4;
constexpr std::uint64_t least_bits = 4096 * 8;
constexpr std::uint64_t most_bits = std::uint64_t{1} << 31;

void count_runs(std::vector<std::int32_t>& numbers, std::uint64_t extra,
                std::vector<std::pair<std::int32_t, std::uint64_t>>& found) {
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j < numbers.size() && numbers[j] == numbers[i]) ++j;
        const std::uint64_t records = (j - i) + extra;
        if (records > 1) found.emplace_back(numbers[i], records);
        i = j;
    }
}

}  // namespace

bool number_tally::reserve(std::uint64_t records) {
    const std::uint64_t bits = std::min(std::max(records * bits_per_record, least_bits), most_bits);
    if (!words_.reserve(static_cast<std::size_t>((bits + 63) / 64))) return false;
    bits_ = bits;
    return true;
}

std::pair<std::size_t, std::size_t> number_tally::words_seen() const {
    if (count_ == 0 || highest_ < 0) return {0, 0};
    const auto from = static_cast<std::size_t>(std::max(lowest_, 0)) / 64;
    const auto to = std::min(words_.capacity(), static_cast<std::size_t>(highest_) / 64 + 1);
    return {std::min(from, to), to};
}

void number_tally::merge(number_tally& other) {
    if (other.count_ == 0) return;
    highest_ = count_ == 0 ? other.highest_ : std::max(highest_, other.highest_);
    lowest_ = count_ == 0 ? other.lowest_ : std::min(lowest_, other.lowest_);
    count_ += other.count_;
    // Only the words for the numbers other saw: the rest of its pages were
    // never written, and reading them would map each one.
    const auto [from, to] = other.words_seen();
    for (std::size_t i = from; i < to; ++i) {
        const std::uint64_t theirs = other.words_[i];
        if (theirs == 0) continue;
        for (std::uint64_t both = words_[i] & theirs; both != 0; both &= both - 1) {
            again_.push_back(static_cast<std::int32_t>(
                i * 64 + static_cast<std::size_t>(std::countr_zero(both))));
        }
        words_[i] |= theirs;
    }
    again_.insert(again_.end(), other.again_.begin(), other.again_.end());
    outside_.insert(outside_.end(), other.outside_.begin(), other.outside_.end());
}

void number_tally::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) {
    std::vector<std::pair<std::int32_t, std::uint64_t>> found;
    count_runs(again_, 1, found);  // the first sighting set the bit
    count_runs(outside_, 0, found);
    std::sort(found.begin(), found.end());
    for (const auto& [number, records] : found) repeated(number, records);
}

}  // namespace report
