// The test's own reading of the data files, written from the record layout
// and not from the program's coder, so the two can check each other. The
// files' names are the program's table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/records.hpp"

namespace support {

inline constexpr std::size_t customer_size = 28;
inline constexpr std::size_t bill_size = 36;

// The program's own transient files, which no change may leave behind.
constexpr std::size_t transient_count() {
    std::size_t n = 0;
    for (const storage::register_entry& e : storage::register_table)
        n += e.role == storage::file_role::transient ? 1 : 0;
    return n;
}
inline constexpr auto transient_files = [] {
    std::array<const char*, transient_count()> names{};
    std::size_t at = 0;
    for (const storage::register_entry& e : storage::register_table) {
        if (e.role == storage::file_role::transient) names[at++] = e.name;
    }
    return names;
}();
bool is_transient(std::string_view name);

// The mark of a correction under way, which no finished one leaves behind.
inline constexpr const char* mark_file = storage::edit_mark_file;

struct customer_rec {
    std::string name;
    std::int32_t id = 0;
    float price = 0;
    bool operator==(const customer_rec&) const = default;
};

struct bill_rec {
    std::int32_t id = 0;
    std::int32_t cid = 0;
    std::string name;
    float price = 0;
    std::int32_t unit = 0;
    bool operator==(const bill_rec&) const = default;
};

std::string encode(const customer_rec& c);
std::string encode(const bill_rec& b);

// The file that holds these records, one after another.
template <class Record>
std::string encode_all(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) bytes += encode(r);
    return bytes;
}

// The whole records of a file's bytes; a trailing partial record is not one.
std::vector<customer_rec> customers_in(std::string_view bytes);
std::vector<bill_rec> bills_in(std::string_view bytes);

// A counter file as the program writes it: decimal digits only, a value in
// the 32-bit range. Nothing for any other content.
std::optional<std::int32_t> counter_in(std::string_view bytes);

void PrintTo(const customer_rec& c, std::ostream* os);
void PrintTo(const bill_rec& b, std::ostream* os);

}  // namespace support
