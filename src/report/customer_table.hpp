// The customers of cust.txt as check compares the bills with them: each
// number leads to the first record that carries it, the one the menu's
// search finds. The records themselves are not copied: the whole records
// of the open cust.txt are mapped, read-only, and a bill's name and price
// are compared with its customer's where they lie in the page cache. Numbers
// rise through the file, so a customer is found by position when they rise
// by one, by halving when they rise with gaps; only a file whose numbers do
// not rise needs an index of its own (4 bytes a record), which also gives
// the numbers that two records carry.
//
// Stretches of the file may be read by threads of their own, each through
// its own filler; seal() then joins what they saw, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "storage/file.hpp"
#include "storage/records.hpp"
#include "storage/status.hpp"

namespace report {

class customer_table {
public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    customer_table() = default;
    customer_table(const customer_table&) = delete;
    customer_table& operator=(const customer_table&) = delete;
    ~customer_table();

    // Maps the first records records of f, whose path is path.
    [[nodiscard]] storage::status map(const storage::file& f, std::uint64_t records, const char* path);

    // What one stretch of the file shows of its numbers, from start on, in
    // order.
    class filler {
    public:
        explicit filler(std::size_t start) : start_(start), next_(start) {}

        void add(std::int32_t number) {
            if (next_ == start_) {
                first_ = number;
            } else if (number <= last_) {
                rising_ = false;
                one_more_each_ = false;
            } else if (static_cast<std::int64_t>(number) != last_ + std::int64_t{1}) {
                one_more_each_ = false;
            }
            last_ = number;
            highest_ = number > highest_ ? number : highest_;
            ++next_;
        }
        // The numbers of the stretch's first record and of its last so far.
        std::int32_t first() const { return first_; }
        std::int32_t last() const { return last_; }
        bool empty() const { return next_ == start_; }

    private:
        friend class customer_table;
        std::size_t start_;
        std::size_t next_;
        std::int32_t first_ = 0;
        std::int32_t last_ = 0;
        std::int32_t highest_ = std::numeric_limits<std::int32_t>::min();
        bool one_more_each_ = true;  // every number one more than the one before
        bool rising_ = true;
    };

    // After every stretch is read, in the order of the file, each starting
    // where the one before ended; before the first find.
    void seal(const std::vector<const filler*>& stretches);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::int32_t highest() const { return highest_; }  // only when not empty

    // The position of the first record carrying number, or none.
    std::size_t find(std::int32_t number) const {
        if (one_more_each_) {
            const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(number) - first_);
            return at < size_ ? static_cast<std::size_t>(at) : none;
        }
        return find_by_number(number);
    }
    const unsigned char* record(std::size_t position) const {
        return records_ + position * storage::customer_layout::size;
    }

    // Calls repeated(number, records) for each number on two records or
    // more, in rising order.
    void for_each_repeat(const std::function<void(std::int32_t, std::uint64_t)>& repeated) const;

private:
    std::size_t find_by_number(std::int32_t number) const;
    std::int32_t number_at(std::size_t position) const;

    const unsigned char* records_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    std::size_t size_ = 0;
    std::int32_t first_ = 0;
    std::int32_t highest_ = 0;
    bool one_more_each_ = true;
    bool rising_ = true;
    std::vector<std::uint32_t> by_number_;  // only when the numbers do not rise
};

}  // namespace report
