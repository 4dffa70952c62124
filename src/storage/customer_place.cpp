/*
 * Finds a customer by number with a scan of the customer file, and remembers the open file, its id
 * and the record's offset so that a later lookup can usually read one record instead of scanning.
 * find has to succeed before find_again, which depends on all four values it stored. When the
 * file's id or the number at the offset no longer matches, find_again scans from the start.
 */
#include "storage/customer_place.hpp"

#include <fcntl.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "storage/coding.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"

namespace storage {
namespace {

constexpr std::size_t size = customer_layout::size;

// The first record carrying number, and its place in the file.
status first_with(record_reader& reader, std::int32_t number, std::optional<customer>& found,
                  off_t& at) {
    std::uint64_t before = 0;  // records in the blocks before this one
    return scan_blocks(reader, [&](const unsigned char* records, std::size_t count) {
        const std::size_t i = find_field(records, count, size, customer_layout::number, number);
        if (i == count) {
            before += count;
            return false;
        }
        found = decode_customer(records + i * size);
        // With 100 records in earlier blocks and a match at index 3 of this one, the offset is 103
        // * size.
        at = static_cast<off_t>((before + i) * size);
        return true;
    });
}

}  // namespace

result<std::optional<customer>> customer_place::find(std::int32_t customer_number) {
    number_ = customer_number;
    record_reader reader;
    if (status s = reader.open(customer_file, size); !s.ok()) return {s};
    std::optional<customer> found;
    if (status s = first_with(reader, customer_number, found, at_); !s.ok()) return {s};
    if (!found) return {};
    result<file_id> id = reader.handle().id();
    if (!id.ok()) return {id.error};
    id_ = id.value;
    // While this handle is open the system cannot give the file's inode to a new file, so an equal
    // id in find_again means the same file. The id is taken first because the move empties the
    // reader's handle.
    found_in_ = std::move(reader.handle());
    return {.value = found};
}

result<std::optional<customer>> customer_place::find_again() {
    result<file> now = open_plain_file(customer_file, O_RDONLY, 0);
    if (!now.ok()) {
        if (now.error.err == ENOENT) return {};
        return {now.error};
    }
    result<file_id> id = now.value.id();
    if (!id.ok()) return {id.error};
    if (found_in_.is_open() && id.value == id_) {
        customer_image image;
        // A short read is no error here: it falls through to the full scan, as a changed number
        // does.
        result<std::size_t> got = now.value.read_full_at(image.data(), image.size(), at_);
        if (!got.ok()) return {got.error};
        // Changed in place by some other hand: searched afresh below.
        if (got.value == image.size() && customer_number_of(image.data()) == number_)
            return {.value = decode_customer(image.data())};
    }
    record_reader reader;
    if (status s =
            reader.open(std::move(now.value), size, std::numeric_limits<std::uint64_t>::max());
        !s.ok())
        return {s};
    std::optional<customer> found;
    // A local offset: at_ and id_ stay as find set them, so they keep describing the same file
    // together.
    off_t at = 0;
    if (status s = first_with(reader, number_, found, at); !s.ok()) return {s};
    return {.value = found};
}

}  // namespace storage
