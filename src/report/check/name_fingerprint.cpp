/*
 * Reduces a stored name to 64 bits by a keyed sum over its bytes. drawn_key makes the key, and
 * operator() pads the name with zeros, splits it into three words and combines them with the four
 * parts of the key. Fingerprints can be compared only when they were made under the same key.
 */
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

wide key_part(const name_fingerprint::key& k, std::size_t i) {
    // The cast comes before the shift, as a 64-bit value cannot be shifted by 64.
    return static_cast<wide>(k[2 * i + 1]) << 64 | k[2 * i];
}

std::uint64_t word_at(const unsigned char* p, std::size_t bytes) {
    std::uint64_t w = 0;
    // The first byte ends up lowest, whatever the machine's byte order: bytes 01 02 give 0x0201.
    for (std::size_t i = bytes; i > 0; --i) w = w << 8 | p[i - 1];
    return w;
}

}  // namespace

name_fingerprint::key name_fingerprint::drawn_key() {
    key k = {0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL,
             0x082efa98ec4e6c89ULL, 0x452821e638d01377ULL, 0xbe5466cf34e90c6cULL,
             0xc0ac29b7c97c50ddULL, 0x3f84d5b5b5470917ULL};
    key drawn;
    ssize_t got = 0;
    do {
        got = ::getrandom(drawn.data(), sizeof drawn, 0);
    } while (got < 0 && errno == EINTR);
    // Only a full draw replaces the fixed key; a failed or short one is dropped whole.
    if (got == static_cast<ssize_t>(sizeof drawn)) k = drawn;
    return k;
}

std::uint64_t name_fingerprint::operator()(const unsigned char* field) const {
    // The name, zeros after it: a name shorter than the field has a zero
    // where a longer one has a letter, so different names stay different.
    unsigned char name[storage::name_field_size] = {};
    const std::string_view stored = storage::name_text(field);
    std::memcpy(name, stored.data(), stored.size());
    // The words cover 8, 8 and 4 bytes, so a name field longer than 20 would need another word and
    // key part. The sum wraps at 128 bits, which unsigned arithmetic allows.
    const wide sum = key_part(key_, 0) + key_part(key_, 1) * word_at(name, 8) +
                     key_part(key_, 2) * word_at(name + 8, 8) +
                     key_part(key_, 3) * word_at(name + 16, 4);
    return static_cast<std::uint64_t>(sum >> 64);
}

}  // namespace report
