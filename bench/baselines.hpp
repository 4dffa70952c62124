// What the storage code is measured against: the plain system calls that do
// the same file work and nothing else, with no seam, no decoding and no
// checks beyond the errors.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace bench {

inline constexpr std::size_t baseline_buffer_bytes = 1024 * 1024;

struct free_deleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using buffer = std::unique_ptr<unsigned char[], free_deleter>;

// baseline_buffer_bytes on a page boundary, where the kernel copies to a
// page of the file fastest.
buffer baseline_buffer();

// read(2) of the whole file into buf (baseline_buffer_bytes long), as a
// program would read it with nothing to look at; returns the bytes read.
std::size_t raw_read(const char* path, unsigned char* buf);

// A safe copy: from into a new file beside to (removed first), through
// buf, then added after it, flushed with fsync, renamed over to, and the
// folder flushed.
void safe_copy(const char* from, const char* to, unsigned char* buf, std::string_view added = {});

// open(O_APPEND), one write, fsync, close.
void plain_append(const char* path, const void* record, std::size_t n);

}  // namespace bench
