/*
 * Turns customer and bill records into fixed-size byte images and back, and parses the digits of a
 * counter file. The encode functions append the fields in order through put32 and put_name. The
 * readers step through the bytes one record size at a time and pick the same fields out at fixed
 * offsets through get32 and get_name. So the field order in encode, the offsets in the readers and
 * the two size constants must change together.
 */
#include "records.hpp"

#include <bit>
#include <cstring>

namespace support {
namespace {

// Lowest byte first, whatever the host's own order: 0x01020304 is appended as 04 03 02 01.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xff);
}

std::uint32_t get32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Starts at the highest byte, which ends up shifted furthest. The unsigned cast stops a byte
    // of 0x80 or more from sign-extending over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

void put_name(std::string& out, const std::string& name) {
    // Keeping 19 bytes at most leaves room for a zero at the end of the 20-byte field.
    std::string field = name.substr(0, 19);
    field.resize(20, '\0');
    out += field;
}

std::string get_name(std::string_view bytes, std::size_t at) {
    std::string_view field = bytes.substr(at, 20);
    // With no zero in the field, find gives npos and all 20 bytes become the name.
    return std::string(field.substr(0, field.find('\0')));
}

}  // namespace

std::string encode(const customer_rec& c) {
    std::string out;
    put_name(out, c.name);
    put32(out, static_cast<std::uint32_t>(c.id));
    // The float's bits are stored, not its rounded value: 2.5f is 0x40200000, so 00 00 20 40.
    put32(out, std::bit_cast<std::uint32_t>(c.price));
    return out;
}

std::string encode(const bill_rec& b) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(b.id));
    put32(out, static_cast<std::uint32_t>(b.cid));
    put_name(out, b.name);
    put32(out, std::bit_cast<std::uint32_t>(b.price));
    put32(out, static_cast<std::uint32_t>(b.unit));
    return out;
}

std::vector<customer_rec> customers_in(std::string_view bytes) {
    std::vector<customer_rec> out;
    // With 60 bytes, records are read at 0 and 28; at 56 another 28 would pass the end, so the
    // last 4 are dropped.
    for (std::size_t at = 0; at + customer_size <= bytes.size(); at += customer_size) {
        out.push_back({get_name(bytes, at), static_cast<std::int32_t>(get32(bytes, at + 20)),
                       std::bit_cast<float>(get32(bytes, at + 24))});
    }
    return out;
}

std::vector<bill_rec> bills_in(std::string_view bytes) {
    std::vector<bill_rec> out;
    for (std::size_t at = 0; at + bill_size <= bytes.size(); at += bill_size) {
        out.push_back({static_cast<std::int32_t>(get32(bytes, at)),
                       static_cast<std::int32_t>(get32(bytes, at + 4)), get_name(bytes, at + 8),
                       std::bit_cast<float>(get32(bytes, at + 28)),
                       static_cast<std::int32_t>(get32(bytes, at + 32))});
    }
    return out;
}

std::optional<std::int32_t> counter_in(std::string_view bytes) {
    // Ten digits are enough for 2147483647, and the limit keeps value far inside long long, so the
    // range check can wait until after the loop.
    if (bytes.empty() || bytes.size() > 10) return std::nullopt;
    long long value = 0;
    for (char c : bytes) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void PrintTo(const customer_rec& c, std::ostream* os) {
    *os << "customer{" << c.id << ", \"" << c.name << "\", " << c.price << "}";
}

void PrintTo(const bill_rec& b, std::ostream* os) {
    *os << "bill{" << b.id << ", cid " << b.cid << ", \"" << b.name << "\", " << b.price
        << ", unit " << b.unit << "}";
}

bool is_transient(std::string_view name) {
    for (const char* transient : transient_files) {
        if (name == transient) return true;
    }
    return false;
}

}  // namespace support
