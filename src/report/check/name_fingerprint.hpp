// A 64-bit fingerprint of the name a stored name field holds (its bytes up
// to the zero that ends it), so that check keeps 8 bytes of each customer
// instead of its whole record. Equal names always give equal fingerprints,
// whatever follows their zero. The name's three words are summed, each
// times a 128-bit key of its own, and the top half of the sum kept: under
// a key drawn at random, any two different names give the same fingerprint
// with a chance of one in 2^64. The key is drawn anew for each run, so no
// file can be made to meet it on purpose.
#pragma once

#include <array>
#include <cstdint>

namespace report {

class name_fingerprint {
  public:
    // Four 128-bit numbers, each as its low word then its high word.
    using key = std::array<std::uint64_t, 8>;

    // A key from the system's random source (a fixed one if it has none).
    static key drawn_key();

    explicit name_fingerprint(const key& k) : key_(k) {}

    std::uint64_t operator()(const unsigned char* field) const;

  private:
    key key_;
};

}  // namespace report
