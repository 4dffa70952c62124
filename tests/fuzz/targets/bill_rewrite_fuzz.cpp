// Deleting bills from a bill file of any content, possibly several scan
// blocks long. Afterwards the file must hold exactly the whole records that
// do not carry the number, in their order, the count of dropped records
// must be right, and temp.txt must be gone. Runs in a folder of its own;
// flushes are skipped, as nothing here needs to survive a crash.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "repeat.hpp"
#include "storage/bill_rewrite.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"
#include "storage/sys.hpp"

using fuzz::get;
using fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("fuzz-rewrite");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t record = storage::bill_layout::size;
    constexpr std::size_t block = storage::record_reader::block_bytes;
    FuzzedDataProvider fdp(data, size);
    const bool missing = fdp.ConsumeIntegralInRange<int>(0, 15) == 0;
    std::size_t length = 0;  // 0: the data once
    switch (fdp.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            length = fdp.ConsumeIntegralInRange<std::size_t>(1, 3 * block);
            break;
        case 1:
            length = block + fdp.ConsumeIntegralInRange<std::size_t>(0, 200) - 100;
            break;
        default:
            break;
    }
    const bool number_of_a_bill = fdp.ConsumeBool();
    const std::size_t which = fdp.ConsumeIntegral<std::uint16_t>();
    std::int32_t number = fdp.ConsumeIntegral<std::int32_t>();
    const std::string unit = fdp.ConsumeRemainingBytesAsString();
    std::string content = repeated(unit, length);

    ::unlink("bill1.txt");
    if (!missing) {
        std::ofstream out("bill1.txt", std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        require(static_cast<bool>(out.flush()), "cannot write bill1.txt");
    } else {
        content.clear();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    const std::size_t whole = content.size() / record;
    if (number_of_a_bill && whole > 0)
        number = storage::bill_number_of(bytes + which % whole * record);

    std::string kept;
    int dropped = 0;
    for (std::size_t i = 0; i < whole; ++i) {
        if (storage::bill_number_of(bytes + i * record) == number) {
            ++dropped;
        } else {
            kept.append(content, i * record, record);
        }
    }

    storage::result<storage::dropped_bills> r = storage::drop_bills(number);
    require(r.ok() && r.value.replaced, "the deletion failed");
    require(r.value.count == dropped, "the deletion counted the dropped bills wrongly");
    require(get("bill1.txt") == kept, "the new bill file is not the old one without those bills");
    require(!get("temp.txt"), "temp.txt outlived the deletion");
    return 0;
}
