#include "report/check/large_array.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace report {
namespace {

// Below one huge page, small pages cost less than clearing a whole one.
bool on_huge_pages(std::size_t bytes, bool huge) {
    return huge && bytes >= huge_page;
}

std::size_t mapped_bytes(std::size_t bytes, bool huge) {
    return on_huge_pages(bytes, huge) ? (bytes + huge_page - 1) / huge_page * huge_page : bytes;
}

}  // namespace

void* allocate_zeroed_pages(std::size_t bytes, bool want_huge) {
    const bool huge = on_huge_pages(bytes, want_huge);
    const std::size_t length = mapped_bytes(bytes, huge);
    // Room to start on a whole huge page; the ends around it go back.
    const std::size_t room = huge ? length + huge_page : length;
    void* p = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (!huge) return p;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + huge_page - 1) / huge_page * huge_page;
    if (aligned > start) (void)::munmap(p, aligned - start);
    const std::uintptr_t end = start + room;
    if (end > aligned + length)
        (void)::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    // A hint only: without it the pages come one fault at a time.
    (void)::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void free_pages(void* p, std::size_t bytes, bool huge) {
    if (p != nullptr) (void)::munmap(p, mapped_bytes(bytes, huge));
}

}  // namespace report
