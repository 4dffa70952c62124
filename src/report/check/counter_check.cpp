#include "report/check/counter_check.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/check/quoting.hpp"
#include "report/check/remedies.hpp"
#include "storage/counters.hpp"

namespace report {
namespace {

// As many bytes as the program reads of a counter.
constexpr std::size_t counter_bytes = 64;
// Bytes of a damaged counter shown in its finding.
constexpr std::size_t shown_bytes = 20;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_program_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only blanks and line ends.
bool trailing_blanks(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// The number the first bytes of a counter hold, when they are sound so
// far: whole means they are all of the file. Of a file that goes on, the
// rest must be blanks and line ends.
std::optional<std::int32_t> sound_counter(std::string_view first, bool whole) {
    const std::optional<std::int32_t> value = storage::parse_counter(first);
    if (!value) return std::nullopt;
    std::size_t i = 0;
    while (i < first.size() && is_program_blank(first[i])) ++i;
    if (i < first.size() && first[i] == '+') ++i;
    // A minus the program may take ("-0"), but it never writes one.
    if (i == first.size() || !is_digit(first[i])) return std::nullopt;
    while (i < first.size() && is_digit(first[i])) ++i;
    // Digits up to the end of what was read may go on in the rest.
    if (i == first.size() && !whole) return std::nullopt;
    if (!trailing_blanks(first.substr(i))) return std::nullopt;
    return value;
}

// Whether the rest of the open file, from where it is, is blanks and line
// ends; read in pieces, so a huge file takes no memory.
storage::result<bool> rest_is_blank(storage::file& f) {
    char piece[4096];
    for (;;) {
        storage::result<std::size_t> got = f.read_full(piece, sizeof piece);
        if (!got.ok()) return {got.error};
        if (!trailing_blanks({piece, got.value})) return {.value = false};
        if (got.value < sizeof piece) return {.value = true};
    }
}

std::string mend(const findings& found, const snapshot_file& counter,
                 const record_numbers& records) {
    // A counter below 0 is damaged: records numbered below 1 ask for 0.
    const std::int32_t highest = std::max(records.highest, std::int32_t{0});
    return "set it to the highest number: " +
           under_lock(found.words(), "echo " + std::to_string(highest) + " > %F", counter.path);
}

// Once the largest number is issued, every registration or bill fails.
std::string none_left(const record_numbers& records) {
    return finding_text(
        "the register can issue no more %s numbers: start a new register for "
        "new %ss",
        records.what, records.what);
}

void report_damaged(findings& found, const snapshot_file& counter, std::string_view first,
                    const record_numbers& records) {
    std::string remedy = "no number is issued twice, as the program goes by the highest in ";
    remedy += records.path;
    remedy += "; ";
    remedy += records.known ? mend(found, counter, records) : "ask who changed it by hand";
    found.add(counter.path, finding_kind::counter,
              "is damaged: it holds " + quoted_bytes(first.substr(0, shown_bytes)) +
                  (counter.size > shown_bytes ? "..." : "") +
                  ", not a number as the program reads it",
              remedy);
}

}  // namespace

storage::status check_counter(findings& found, snapshot_file& counter,
                              const record_numbers& records) {
    if (counter.missing) {
        if (records.known && records.any) {
            found.add(counter.path, finding_kind::counter,
                      finding_text("is missing, while %s has records", records.path),
                      records.highest == INT32_MAX
                          ? none_left(records)
                          : finding_text("nothing to do: the next number follows the highest in "
                                         "%s, and the program makes the counter anew",
                                         records.path));
        }
        return storage::status::success();
    }
    if (!counter.open()) return storage::status::success();
    char content[counter_bytes];
    storage::result<std::size_t> read = counter.file.read_full(content, sizeof content);
    if (!read.ok()) return read.error;
    const std::string_view first(content, read.value);
    const bool whole = read.value < sizeof content;
    std::optional<std::int32_t> value = sound_counter(first, whole);
    if (value && !whole) {
        storage::result<bool> blank = rest_is_blank(counter.file);
        if (!blank.ok()) return blank.error;
        if (!blank.value) value.reset();
    }
    if (!value) {
        report_damaged(found, counter, first, records);
        return storage::status::success();
    }
    if (*value == INT32_MAX) {
        found.add(counter.path, finding_kind::counter,
                  finding_text("holds %" PRId32 ", the largest number there is", *value),
                  none_left(records));
    } else if (records.known && records.any && *value < records.highest) {
        found.add(counter.path, finding_kind::counter,
                  finding_text("holds %" PRId32 ", behind the highest %s number %" PRId32 " in %s",
                               *value, records.what, records.highest, records.path),
                  "was an old copy put back? " + mend(found, counter, records));
    }
    return storage::status::success();
}

}  // namespace report
