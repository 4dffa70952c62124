/*
 * Plain searches over a program's output; each scan resumes just past the previous match, so
 * matches never overlap.
 */
#include "output_text.hpp"

namespace support {

std::size_t count(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    // "aa" is counted twice in "aaaa". The needle must not be empty, or the search would stay in
    // one place forever.
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

std::vector<std::int64_t> numbers_after(std::string_view text, std::string_view prefix,
                                        bool whole_at_end) {
    std::vector<std::int64_t> out;
    for (std::size_t at = text.find(prefix); at != std::string_view::npos;
         at = text.find(prefix, at + prefix.size())) {
        std::size_t i = at + prefix.size();
        bool negative = i < text.size() && text[i] == '-';
        if (negative) ++i;
        std::size_t digits_from = i;
        std::int64_t value = 0;
        // Twelve digits at most keep value well inside 64 bits; digits after the twelfth are left
        // out of the number.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits_from < 12) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        if (i == digits_from) continue;
        // A text cut off at "12" may have been about to say 123.
        if (i == text.size() && !whole_at_end) continue;
        out.push_back(negative ? -value : value);
    }
    return out;
}

int piped_action_status(std::string_view output, std::string_view last_question) {
    return contains(output, last_question) ? 0 : 1;
}

}  // namespace support
