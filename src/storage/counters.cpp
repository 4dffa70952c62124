#include "storage/counters.hpp"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>

#include "storage/atomic_replace.hpp"
#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"

namespace storage {
namespace {

struct sequence {
    const char* counter_path;
    const char* temp_path;
    const char* record_path;
    std::size_t record_size;
    std::int32_t (*number_of)(const unsigned char*);
};

constexpr sequence customers = {customer_counter_file, "cus.txt.new", customer_file,
                                customer_layout::size, customer_number_of};
constexpr sequence bills = {bill_counter_file, "bi.txt.new", bill_file, bill_layout::size,
                            bill_number_of};

// Enough for any valid counter; longer content cannot be one we wrote.
constexpr std::size_t counter_read_limit = 64;

// Reads the last number issued. A counter that is missing or damaged is
// rebuilt from the highest number in the record file, so that a lost counter
// never makes a number be issued again. Any other read failure is an error:
// guessing then could reissue numbers.
result<std::int32_t> read_last(const sequence& seq) {
    result<file> f = file::open(seq.counter_path, O_RDONLY, 0);
    std::optional<std::int32_t> value;
    if (f.ok()) {
        char text[counter_read_limit];
        result<std::size_t> got = f.value.read_full(text, sizeof text);
        if (!got.ok()) return {got.error};
        value = parse_counter({text, got.value});
    } else if (f.error.err != ENOENT) {
        return {f.error};
    }
    if (value) return {.value = *value};
    std::int32_t last = 0;
    status s = scan_records(seq.record_path, seq.record_size, [&](const unsigned char* image) {
        last = std::max(last, seq.number_of(image));
        return false;
    });
    return {s, last};
}

status write_counter(const sequence& seq, std::int32_t value) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", value);
    atomic_replacement replacement;
    if (status s = replacement.begin(seq.counter_path, seq.temp_path); !s.ok()) return s;
    if (status s = replacement.out().write_all(text, static_cast<std::size_t>(n)); !s.ok()) {
        return s;
    }
    return replacement.commit(default_file_mode());
}

result<std::int32_t> issue_next(const sequence& seq) {
    result<std::int32_t> last = read_last(seq);
    if (!last.ok()) return {last.error};
    if (last.value == INT32_MAX) {
        return {status::failure("no number left after", seq.counter_path, 0)};
    }
    std::int32_t next = last.value + 1;
    if (status s = write_counter(seq, next); !s.ok()) return {s};
    return {.value = next};
}

}  // namespace

std::optional<std::int32_t> parse_counter(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    // from_chars takes a minus sign itself, so after a plus only a digit may
    // follow: "+-0" is no number.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || value < 0) return std::nullopt;
    // A number that runs to the end of what was read may go on beyond it.
    if (end == text.data() + text.size() && text.size() >= counter_read_limit) return std::nullopt;
    return value;
}

result<std::int32_t> issue_customer_number() { return issue_next(customers); }
result<std::int32_t> issue_bill_number() { return issue_next(bills); }

}  // namespace storage
