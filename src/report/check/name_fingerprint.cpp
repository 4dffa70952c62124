#include "report/check/name_fingerprint.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "report/check/name_check.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

__extension__ typedef unsigned __int128 wide;

// The full product of two words, its halves folded into one: every bit of
// either reaches the whole result.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const wide product = static_cast<wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t word_at(const unsigned char* p, std::size_t bytes) {
    std::uint64_t w = 0;
    for (std::size_t i = bytes; i > 0; --i) w = w << 8 | p[i - 1];
    return w;
}

}  // namespace

name_fingerprint::key name_fingerprint::drawn_key() {
    key k = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
             0x27d4eb2f165667c5ULL};
    key drawn;
    ssize_t got = 0;
    do {
        got = ::getrandom(drawn.data(), sizeof drawn, 0);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof drawn)) k = drawn;
    return k;
}

std::uint64_t name_fingerprint::operator()(const unsigned char* field) const {
    // The name, zeros after it: a name shorter than the field has a zero
    // where a longer one has a letter, so different names stay different.
    unsigned char name[storage::name_field_size] = {};
    const std::string_view stored = stored_name(field);
    std::memcpy(name, stored.data(), stored.size());
    const std::uint64_t head = mix(word_at(name, 8) ^ key_[0], word_at(name + 8, 8) ^ key_[1]);
    // The last four bytes stay below the key's top bit, which is set: the
    // second factor is never zero, which would give every name one value.
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    return mix(head ^ key_[2], word_at(name + 16, 4) ^ (key_[3] | top));
}

}  // namespace report
