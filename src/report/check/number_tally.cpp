#include "report/check/number_tally.hpp"

#include <algorithm>

namespace report {
namespace {

// Room for numbers well past the count of records (counters restored from
// a backup, bills deleted), and never less than a page of bits.
constexpr std::uint64_t bits_per_record = 4;
constexpr std::uint64_t least_bits = 4096 * 8;
constexpr std::uint64_t most_bits = std::uint64_t{1} << 31;

}  // namespace

void number_tally::reserve(std::uint64_t records) {
    records_ = records;
    bits_ = std::min(std::max(records * bits_per_record, least_bits), most_bits);
    words_.assign(static_cast<std::size_t>((bits_ + 63) / 64), 0);
}

void number_tally::add(std::int32_t number) {
    highest_ = std::max(highest_, number);
    ++count_;
    // A negative number comes out above any range of bits.
    const auto bit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(number));
    if (bit < bits_) {
        std::uint64_t& word = words_[static_cast<std::size_t>(bit / 64)];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        const bool seen = (word & mask) != 0;
        word |= mask;
        if (!seen) return;
    }
    // Room at once for every record still to come, 4 bytes each: however
    // many repeat, the list never grows by doubling.
    if (kept_.empty() && records_ >= count_)
        kept_.reserve(static_cast<std::size_t>(records_ - count_ + 1));
    kept_.push_back(number);
}

void number_tally::for_each_repeat(
    const std::function<void(std::int32_t, std::uint64_t)>& repeated) {
    std::sort(kept_.begin(), kept_.end());
    for (std::size_t i = 0; i < kept_.size();) {
        std::size_t j = i;
        while (j < kept_.size() && kept_[j] == kept_[i]) ++j;
        // A number with a bit was kept from its second sighting on.
        const auto bit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(kept_[i]));
        const std::uint64_t records = (j - i) + (bit < bits_ ? 1 : 0);
        if (records > 1) repeated(kept_[i], records);
        i = j;
    }
}

}  // namespace report
