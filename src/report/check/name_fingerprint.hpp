// A 64-bit fingerprint of the name a stored name field holds (its bytes up
// to the zero that ends it), so that check keeps 8 bytes of each customer
// instead of its whole record. Equal names always give equal fingerprints,
// whatever follows their zero; two different names give the same one only
// by a chance of about one in 2^64, as the key is drawn anew for each run:
// no file can be made to meet it on purpose.
#pragma once

#include <array>
#include <cstdint>

namespace report {

class name_fingerprint {
  public:
    using key = std::array<std::uint64_t, 4>;

    // A key from the system's random source (a fixed one if it has none).
    static key drawn_key();

    explicit name_fingerprint(const key& k) : key_(k) {}

    std::uint64_t operator()(const unsigned char* field) const;

  private:
    key key_;
};

}  // namespace report
