// storage::parse_counter on any content must agree with the C library's
// reading of the same bytes (counter_oracle.hpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "counter_oracle.hpp"
#include "storage/counters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::int32_t> got = storage::parse_counter(text);
    std::optional<std::int32_t> want = expected_counter(text);
    if (got != want) {
        std::fprintf(stderr, "parse_counter gave %lld, expected %lld\n",
                     got ? static_cast<long long>(*got) : -1LL,
                     want ? static_cast<long long>(*want) : -1LL);
        std::abort();
    }
    return 0;
}
