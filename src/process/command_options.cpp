/*
 * Builds complaints about options and numbers as returned strings; nothing here prints or exits,
 * so the caller decides where the text goes.
 */
#include "process/command_options.hpp"

#include <charconv>
#include <limits>
#include <vector>

namespace process {

std::string long_option_trouble(std::string_view word, const struct option* long_options) {
    const std::string_view typed = word.substr(0, word.find('='));
    // The word must be at least two characters long, dashes included, or substr throws.
    const std::string_view start = typed.substr(2);
    std::vector<std::string> names;
    for (const struct option* o = long_options; o->name != nullptr; ++o) {
        if (std::string_view(o->name).starts_with(start))
            names.push_back(std::string("--") + o->name);
    }
    // A single match is no ambiguity, so it gets the same message as none.
    if (names.size() < 2) return "unknown option " + std::string(typed);
    std::string text = "option " + std::string(typed) + " is ambiguous (";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text + ")";
}

std::optional<std::string> read_count(std::string_view named, const std::string& text,
                                      std::int32_t& out) {
    const bool negative = text.size() > 1 && text[0] == '-';
    const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    std::uint64_t value = 0;
    auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // On overflow from_chars still moves stop past every digit, so 99999999999999999999 is
    // reported as out of range, not as no number. A lone "-" has nothing negative to read and is
    // not a number.
    const bool all_digits = !digits.empty() && stop == digits.data() + digits.size() &&
                            digits.find_first_not_of("0123456789") == std::string_view::npos;
    const std::string prefix = std::string(named) + ": " + text;
    if (!all_digits) return prefix + " is not a number";
    if (negative || ec != std::errc() || value > std::numeric_limits<std::int32_t>::max()) {
        return prefix + " is out of range (0 to 2147483647)";
    }
    // Written only on success; after a complaint out keeps its old value.
    out = static_cast<std::int32_t>(value);
    return std::nullopt;
}

}  // namespace process
