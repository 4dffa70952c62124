// Issuing a number from counter and record files of any content: the data
// gives cus.txt and cust.txt (either may be missing). The number issued must
// be one more than the larger of the counter and the number on the last
// whole record, or, when the counter is missing or damaged, one more than
// the highest customer number on a whole record; nothing is
// issued past the largest 32-bit value. The counter then holds the number.
// Runs in a folder of its own; flushes are skipped, as nothing here needs
// to survive a crash.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "counter_oracle.hpp"
#include "fuzz_support.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/sys.hpp"

using fuzz::get;
using fuzz::require;

namespace {

void put(const char* name, const std::optional<std::string>& bytes) {
    ::unlink(name);
    if (!bytes) return;
    std::ofstream out(name, std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    require(static_cast<bool>(out.flush()), "cannot write a data file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("fuzz-counter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const bool have_counter = fdp.ConsumeIntegralInRange<int>(0, 7) != 0;
    const bool have_records = fdp.ConsumeIntegralInRange<int>(0, 7) != 0;
    std::string counter = fdp.ConsumeRandomLengthString(200);
    std::string records = fdp.ConsumeRemainingBytesAsString();
    put("cus.txt", have_counter ? std::optional(counter) : std::nullopt);
    put("cust.txt", have_records ? std::optional(records) : std::nullopt);

    auto number_at = [&](std::size_t at) {
        return storage::customer_number_of(
            reinterpret_cast<const unsigned char*>(records.data() + at));
    };
    const std::size_t whole = have_records ? records.size() / 28 * 28 : 0;
    std::optional<std::int64_t> last;
    if (have_counter) {
        if (auto value = expected_counter(counter.substr(0, counter_read_limit))) {
            last = *value;
            if (whole > 0) last = std::max<std::int64_t>(*last, number_at(whole - 28));
        }
    }
    if (!last) {
        std::int64_t top = 0;
        for (std::size_t at = 0; at < whole; at += 28)
            top = std::max<std::int64_t>(top, number_at(at));
        last = top;
    }

    storage::result<std::int32_t> issued = storage::issue_customer_number();
    if (*last == INT32_MAX) {
        require(!issued.ok(), "a number past the largest was issued");
        require(get("cus.txt") == (have_counter ? std::optional(counter) : std::nullopt),
                "the counter changed though nothing was issued");
    } else {
        require(issued.ok(), "no number was issued");
        require(issued.value == *last + 1, "the wrong number was issued");
        require(get("cus.txt") == std::to_string(issued.value),
                "the counter does not hold the number");
    }
    require(get("cust.txt") == (have_records ? std::optional(records) : std::nullopt),
            "issuing a number changed the records");
    require(!get("cus.txt.new"), "the counter's new copy was left behind");
    return 0;
}
