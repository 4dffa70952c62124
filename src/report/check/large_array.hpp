// A fixed-capacity array of plain records for the check's tables. Taken
// straight from the kernel as zero pages, so that the pages of it that are
// never written cost nothing: a tally of bill numbers touches only the part
// for the numbers its stretch of the file holds. A table that is written
// whole (the customers' fingerprints) asks for huge pages: a fault for each
// 4 KiB page, eight threads at once, cost more than the check's reading.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace report {

inline constexpr std::size_t huge_page = std::size_t{2} << 20;

// Whole pages of zeros; null when there is no memory. Huge: on huge pages
// where the kernel gives them, for a table that is written whole.
void* allocate_zeroed_pages(std::size_t bytes, bool huge);
void free_pages(void* p, std::size_t bytes, bool huge);

template <class T>
class large_array {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    large_array() = default;
    large_array(const large_array&) = delete;
    large_array& operator=(const large_array&) = delete;
    ~large_array() { free_pages(data_, capacity_ * sizeof(T), huge_); }

    // Room for capacity elements, all zero; false when there is no memory.
    // Huge: see allocate_zeroed_pages.
    [[nodiscard]] bool reserve(std::size_t capacity, bool huge = false) {
        if (capacity == 0) return true;
        data_ = static_cast<T*>(allocate_zeroed_pages(capacity * sizeof(T), huge));
        if (data_ == nullptr) return false;
        capacity_ = capacity;
        huge_ = huge;
        return true;
    }
    // False, and nothing added, when it is full.
    bool push_back(const T& value) {
        if (size_ == capacity_) return false;
        data_[size_++] = value;
        return true;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool huge_ = false;
};

}  // namespace report
