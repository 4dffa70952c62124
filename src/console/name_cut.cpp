#include "console/name_cut.hpp"

namespace console {
namespace {

bool in_range(std::string_view text, std::size_t at, unsigned low, unsigned high) {
    if (at >= text.size()) return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The second byte's range rules out overlong forms, surrogates and values
// past U+10FFFF; later bytes are plain continuation bytes.
struct lead_rule {
    unsigned low, high;  // the lead byte
    std::size_t length;  // bytes of the sequence
    unsigned second_low, second_high;
};

constexpr lead_rule rules[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

bool is_continuation(std::string_view text, std::size_t at) {
    return in_range(text, at, 0x80, 0xBF);
}

// The length of a valid UTF-8 sequence starting at text[at], or 0 when
// none starts there (a plain ASCII byte counts as 1).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    if (in_range(text, at, 0x00, 0x7F)) return 1;
    for (const lead_rule& r : rules) {
        if (!in_range(text, at, r.low, r.high)) continue;
        if (!in_range(text, at + 1, r.second_low, r.second_high)) return 0;
        for (std::size_t i = 2; i < r.length; ++i) {
            if (!is_continuation(text, at + i)) return 0;
        }
        return r.length;
    }
    return 0;
}

}  // namespace

std::size_t cut_length(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // A character crossing the limit starts at most three bytes before it,
    // after nothing but continuation bytes.
    std::size_t start = limit;
    while (start > 0 && limit - start < 3 && is_continuation(text, start - 1)) --start;
    if (start == 0) return limit;
    --start;
    std::size_t length = utf8_sequence_length(text, start);
    return length > 1 && start + length > limit ? start : limit;
}

}  // namespace console
