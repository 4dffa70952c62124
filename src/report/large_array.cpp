/*
 * Maps zero-filled private memory; a failure, a size of zero included, gives null, which
 * free_pages() accepts along with the size first asked for.
 */
#include "report/large_array.hpp"

#include <sys/mman.h>

namespace report {

void* allocate_zeroed_pages(std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void free_pages(void* p, std::size_t bytes) {
    if (p != nullptr) (void)::munmap(p, bytes);
}

}  // namespace report
