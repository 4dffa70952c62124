// A 64-bit fingerprint of the name and price a record carries, so that
// check can keep 8 bytes of each customer instead of the whole record and
// still compare every bill with its customer. The bytes are taken as they
// are stored: a bill made from a customer carries the same name field and
// price, so equal records give equal fingerprints. Records whose
// fingerprints differ are compared again in full, so a difference is never
// reported wrongly; two different records would need 64 bits to agree by
// chance to pass as the same.
#pragma once

#include <cstdint>
#include <cstring>

#include "storage/coding.hpp"
#include "storage/records.hpp"

namespace report {

namespace fingerprint_detail {

__extension__ typedef unsigned __int128 wide;

// The high and low halves of the full product, folded: every input bit
// reaches the whole word, also the top bit, which a plain product would
// drop from all but one.
inline std::uint64_t fold(std::uint64_t w, std::uint64_t key) {
    const wide product = static_cast<wide>(w) * key;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t load64(const unsigned char* p) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
    return w;
}

// Name field (20 bytes) then price (4 bytes), as three words, each folded
// with an odd key of its own, so that the same bytes in another word give
// another fingerprint.
inline std::uint64_t of(const unsigned char* name, const unsigned char* price) {
    const std::uint64_t tail = static_cast<std::uint64_t>(storage::decode_fixed32(name + 16)) |
                               static_cast<std::uint64_t>(storage::decode_fixed32(price)) << 32;
    return fold(load64(name), 0x9e3779b97f4a7c15ULL) ^
           fold(load64(name + 8), 0xc2b2ae3d27d4eb4fULL) ^ fold(tail, 0x165667b19e3779f9ULL);
}

}  // namespace fingerprint_detail

inline std::uint64_t customer_fingerprint(const unsigned char* image) {
    return fingerprint_detail::of(image + storage::customer_layout::name,
                                  image + storage::customer_layout::price);
}

inline std::uint64_t bill_fingerprint(const unsigned char* image) {
    return fingerprint_detail::of(image + storage::bill_layout::name,
                                  image + storage::bill_layout::price);
}

}  // namespace report
