// Record scans of a file of any content, and the record decoders. The file
// is a regular file, possibly many blocks long, read whole or in short
// reads of the data's choosing (through the storage seam), so that records
// straddle them, or no file at all. The scan must hand out each whole record exactly once, in
// order, never a trailing partial one, and stop where the caller says. Each record must decode to
// fields that encode back to the same bytes (name bytes after the terminator aside).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "repeat.hpp"
#include "storage/coding.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"
#include "storage/sys.hpp"

using fuzz::require;

namespace {

std::string records_path;

// The lengths short reads are cut to, in turn; empty: reads are whole.
std::vector<std::size_t> read_lengths;
std::size_t next_length = 0;

ssize_t short_read(int fd, void* buf, size_t n) {
    if (!read_lengths.empty()) n = std::min(n, read_lengths[next_length++ % read_lengths.size()]);
    return storage::real_sys().read(fd, buf, n);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr, "cannot create the record file");
    require(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0,
            "cannot write the record file");
}

// The text of a name field matches the decoded name; a field re-encoded
// from it keeps at most 19 characters (a damaged field may have 20).
bool same_name(const unsigned char* field, const storage::name_field& name, bool encoded) {
    std::string_view stored(
        reinterpret_cast<const char*>(field),
        strnlen(reinterpret_cast<const char*>(field), storage::name_field_size));
    std::string_view text = storage::name_text(name);
    if (encoded) text = text.substr(0, storage::max_name_length);
    return text == stored;
}

void check_customer(const unsigned char* image) {
    storage::customer c = storage::decode_customer(image);
    storage::customer_image again = storage::encode(c);
    require(std::memcmp(again.data() + 20, image + 20, 8) == 0,
            "customer fields do not round-trip");
    require(c.number == storage::customer_number_of(image),
            "customer_number_of differs from the decoder");
    require(same_name(image, c.name, false) && same_name(again.data(), c.name, true),
            "customer name does not round-trip");
}

void check_bill(const unsigned char* image) {
    storage::bill b = storage::decode_bill(image);
    storage::bill_image again = storage::encode(b);
    require(std::memcmp(again.data(), image, 8) == 0 &&
                std::memcmp(again.data() + 28, image + 28, 8) == 0,
            "bill fields do not round-trip");
    require(b.number == storage::bill_number_of(image) &&
                b.customer_number == storage::bill_customer_number_of(image),
            "bill_number_of or bill_customer_number_of differs from the decoder");
    require(same_name(image + 8, b.name, false) && same_name(again.data() + 8, b.name, true),
            "bill name does not round-trip");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    records_path = fuzz::scratch_folder("fuzz-scan").file("records");
    storage::sys().read = short_read;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const bool bills = fdp.ConsumeBool();
    // No file at all, a file read in short reads, or one read whole.
    const int source = fdp.ConsumeIntegralInRange<int>(0, 8);
    const bool missing = source == 0;
    const bool short_reads = source >= 1 && source <= 4;
    // Repeated up to a length of the data's choosing, the content spans
    // several scan blocks, and may end just before or after a block's end.
    constexpr std::size_t block = storage::record_reader::block_bytes;
    std::size_t length = 0;  // 0: the data once
    switch (fdp.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            length = fdp.ConsumeIntegralInRange<std::size_t>(1, 3 * block);
            break;
        case 1:
            length = block * fdp.ConsumeIntegralInRange<std::size_t>(1, 2) - 100 +
                     fdp.ConsumeIntegralInRange<std::size_t>(0, 200);
            break;
        default:
            break;
    }
    const std::size_t stop_after = fdp.ConsumeIntegral<std::uint16_t>();
    // A plain scan, or a search on the id field (bills: or the customer
    // field) for the value some record holds, or any value.
    const int search = fdp.ConsumeIntegralInRange<int>(0, 2);
    const bool key_of_a_record = fdp.ConsumeBool();
    const std::size_t key_record = fdp.ConsumeIntegral<std::uint16_t>();
    std::int32_t key = fdp.ConsumeIntegral<std::int32_t>();
    std::vector<std::size_t> chunks;
    for (int i = 0; i < 8; ++i) chunks.push_back(fdp.ConsumeIntegralInRange<std::size_t>(1, 5000));
    std::string unit = fdp.ConsumeRemainingBytesAsString();
    std::string content = repeated(unit, length);

    const std::size_t record_size =
        bills ? storage::bill_layout::size : storage::customer_layout::size;
    std::string path = records_path;
    ::unlink(path.c_str());
    read_lengths.clear();
    next_length = 0;
    if (missing) {
        content.clear();
    } else {
        write_file(path, content);
        if (short_reads) read_lengths = chunks;
    }

    const std::size_t whole = content.size() / record_size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    const std::size_t offset = search == 2 && bills ? storage::bill_layout::customer_number
                               : bills              ? storage::bill_layout::number
                                                    : storage::customer_layout::number;
    if (key_of_a_record && whole > 0)
        key = storage::decode_int32(bytes + key_record % whole * record_size + offset);
    std::vector<std::size_t> wanted;  // the records the scan must hand out, in order
    for (std::size_t i = 0; i < whole && wanted.size() <= stop_after; ++i) {
        if (search == 0 || storage::decode_int32(bytes + i * record_size + offset) == key)
            wanted.push_back(i);
    }

    std::size_t seen = 0;
    auto visit = [&](const unsigned char* image) {
        require(seen < wanted.size(), "a scan handed out more records than it should");
        require(std::memcmp(image, bytes + wanted[seen] * record_size, record_size) == 0,
                "a scan handed out a record that is not the next one wanted");
        bills ? check_bill(image) : check_customer(image);
        return ++seen > stop_after;
    };
    storage::status st =
        search == 0 ? storage::scan_records(path.c_str(), record_size, visit)
                    : storage::scan_records_where(path.c_str(), record_size, offset, key, visit);
    require(st.ok(), "a scan failed");
    require(seen == wanted.size(), "a scan did not stop where it was told, or missed records");
    return 0;
}
