#include "storage/counters.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>

#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "storage/plain_file.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"
#include "storage/whole_file.hpp"

namespace storage {
namespace {

struct sequence {
    const char* counter_path;
    const char* temp_path;
    const char* record_path;
    std::size_t record_size;
    std::int32_t (*number_of)(const unsigned char*);
};

constexpr sequence customers = {customer_counter_file, customer_counter_new_file, customer_file,
                                customer_layout::size, customer_number_of};
constexpr sequence bills = {bill_counter_file, bill_counter_new_file, bill_file, bill_layout::size,
                            bill_number_of};

constexpr std::size_t max_record_size = std::max(customer_layout::size, bill_layout::size);

// Enough for any valid counter; longer content cannot be one we wrote.
constexpr std::size_t counter_read_limit = 64;

// What a counter file says, and who it belongs to (for its replacement).
// No identity: there was no counter file. No value: none, or damaged.
struct counter_state {
    std::optional<file_identity> identity;
    std::optional<std::int32_t> value;
};

// Any failure to read a counter that is there is an error: guessing then
// could reissue numbers. Only a missing one (ENOENT) counts as missing.
result<counter_state> read_counter(const sequence& seq) {
    result<file> f = open_plain_file(seq.counter_path, O_RDONLY, 0);
    if (!f.ok()) {
        if (f.error.err == ENOENT) return {};
        return {f.error};
    }
    result<file_identity> identity = f.value.identity();
    if (!identity.ok()) return {identity.error};
    char text[counter_read_limit];
    result<std::size_t> got = f.value.read_full(text, sizeof text);
    if (!got.ok()) return {got.error};
    return {.value = {identity.value, parse_counter({text, got.value})}};
}

// The number on the last whole record of the record file, 0 when it has
// none: one positioned read, however long the file.
result<std::int32_t> last_record_number(const sequence& seq) {
    result<file> f = open_plain_file(seq.record_path, O_RDONLY, 0);
    if (!f.ok()) {
        if (f.error.err == ENOENT) return {.value = 0};
        return {f.error};
    }
    result<off_t> size = f.value.size();
    if (!size.ok()) return {size.error};
    const auto record_size = static_cast<off_t>(seq.record_size);
    const off_t whole = size.value - size.value % record_size;
    if (whole == 0) return {.value = 0};
    unsigned char image[max_record_size];
    result<std::size_t> got = f.value.read_full_at(image, seq.record_size, whole - record_size);
    if (!got.ok()) return {got.error};
    // The file shrank since its size was taken: no record there to trust.
    if (got.value < seq.record_size) return {status::refusal(error_kind::shrank, seq.record_path)};
    return {.value = seq.number_of(image)};
}

// The highest number in the record file, by a scan of all of it.
result<std::int32_t> highest_record_number(const sequence& seq) {
    std::int32_t highest = 0;
    status s = scan_records(seq.record_path, seq.record_size, [&](const unsigned char* image) {
        highest = std::max(highest, seq.number_of(image));
        return false;
    });
    return {s, highest};
}

// The last number issued. A counter is never trusted to be ahead of its
// records (it may come from an old backup, or be damaged so that its
// leading digits still read): the last record's number counts too.
// Numbers are appended in rising order but for bills of two sessions that
// cross, which the counter itself still covers. A counter that is missing
// or damaged is rebuilt from the highest number in the record file.
result<std::int32_t> last_issued(const sequence& seq, const counter_state& counter) {
    if (!counter.value) return highest_record_number(seq);
    result<std::int32_t> last_record = last_record_number(seq);
    if (!last_record.ok()) return last_record;
    return {.value = std::max(*counter.value, last_record.value)};
}

status write_counter(const sequence& seq, const counter_state& old, std::int32_t value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    return write_whole_file(seq.counter_path, seq.temp_path, {text, static_cast<std::size_t>(n)},
                            old.identity);
}

result<std::int32_t> issue_next(const sequence& seq) {
    result<counter_state> counter = read_counter(seq);
    if (!counter.ok()) return {counter.error};
    result<std::int32_t> last = last_issued(seq, counter.value);
    if (!last.ok()) return {last.error};
    if (last.value == INT32_MAX) {
        return {status::failure("no number left after", seq.counter_path, 0)};
    }
    std::int32_t next = last.value + 1;
    if (status s = write_counter(seq, counter.value, next); !s.ok()) return {s};
    return {.value = next};
}

// The counter itself must cover number: the records that covered it may be
// about to lose it.
status keep_issued(const sequence& seq, std::int32_t number) {
    result<counter_state> counter = read_counter(seq);
    if (!counter.ok()) return counter.error;
    if (counter.value.value && *counter.value.value >= number) return status::success();
    result<std::int32_t> last = last_issued(seq, counter.value);
    if (!last.ok()) return last.error;
    return write_counter(seq, counter.value, std::max(last.value, number));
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

result<std::int32_t> issue_customer_number() {
    return issue_next(customers);
}
result<std::int32_t> issue_bill_number() {
    return issue_next(bills);
}

result<std::int32_t> last_number_issued(sequence_of which, std::int32_t highest_record) {
    const sequence& seq = which == sequence_of::customers ? customers : bills;
    result<counter_state> counter = read_counter(seq);
    if (!counter.ok()) return {counter.error};
    if (!counter.value.value) return {.value = highest_record};
    return {.value = std::max(*counter.value.value, highest_record)};
}

status record_last_issued(sequence_of which, std::int32_t last) {
    const sequence& seq = which == sequence_of::customers ? customers : bills;
    result<counter_state> counter = read_counter(seq);
    if (!counter.ok()) return counter.error;
    return write_counter(seq, counter.value, last);
}

status keep_customer_number_issued(std::int32_t number) {
    return keep_issued(customers, number);
}

}  // namespace storage
