#include "report/check/number_tally.hpp"

#include <algorithm>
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

void number_tally::reserve(std::uint64_t records) {
    bits_ = std::min(std::max(records * bits_per_record, least_bits), most_bits);
    words_.assign(static_cast<std::size_t>((bits_ + 63) / 64), 0);
}

void number_tally::add(std::int32_t number) {
    highest_ = std::max(highest_, number);
    ++count_;
    // A negative number comes out above any range of bits.
    const auto bit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(number));
    if (bit >= bits_) {
        outside_.push_back(number);
        return;
    }
    std::uint64_t& word = words_[static_cast<std::size_t>(bit / 64)];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if ((word & mask) != 0) again_.push_back(number);
    word |= mask;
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
