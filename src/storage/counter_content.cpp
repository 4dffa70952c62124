#include "storage/counter_content.hpp"

#include <string_view>

#include "storage/counters.hpp"

namespace storage {
namespace {

// As many bytes as the program reads of a counter.
constexpr std::size_t counter_bytes = 64;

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
std::optional<std::int32_t> sound_start(std::string_view first, bool whole) {
    const std::optional<std::int32_t> value = parse_counter(first);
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
// ends.
result<bool> rest_is_blank(file& f) {
    char piece[4096];
    for (;;) {
        result<std::size_t> got = f.read_full(piece, sizeof piece);
        if (!got.ok()) return {got.error};
        if (!trailing_blanks({piece, got.value})) return {.value = false};
        if (got.value < sizeof piece) return {.value = true};
    }
}

}  // namespace

result<counter_content> read_counter_content(file& f) {
    char content[counter_bytes];
    result<std::size_t> read = f.read_full(content, sizeof content);
    if (!read.ok()) return {read.error};
    counter_content out;
    out.first.assign(content, read.value);
    out.whole = read.value < sizeof content;
    out.sound = sound_start(out.first, out.whole);
    if (out.sound && !out.whole) {
        result<bool> blank = rest_is_blank(f);
        if (!blank.ok()) return {blank.error};
        if (!blank.value) out.sound.reset();
    }
    return {.value = std::move(out)};
}

}  // namespace storage
