/*
 * Checks words from a command line and builds the complaint text for those that do not fit.
 * Nothing is printed here: the callers get a string, an optional one that is empty on success, or
 * a bool.
 */
#include "cli/command_options.hpp"

#include <charconv>
#include <vector>

namespace cli {

std::string long_option_trouble(std::string_view word, const struct option* long_options) {
    // The value after an equals sign is cut off, so "--o=5" is matched as "o". The word must start
    // with its two dashes: substr(2) throws on anything shorter.
    const std::string_view typed = word.substr(0, word.find('='));
    const std::string_view start = typed.substr(2);
    std::vector<std::string> names;
    for (const struct option* o = long_options; o->name != nullptr; ++o) {
        if (std::string_view(o->name).starts_with(start))
            names.push_back(std::string("--") + o->name);
    }
    if (names.size() < 2) return "unknown option " + std::string(typed);
    std::string text = "option " + std::string(typed) + " is ambiguous (";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text + ")";
}

std::optional<std::string> read_number(std::string_view named, const std::string& text,
                                       std::int32_t& out) {
    const std::string_view typed(text);
    const std::string_view digits = typed.substr(typed.starts_with('-') ? 1 : 0);
    const std::string prefix = std::string(named) + ": " + text;
    // Refuses "", "-", "+5" and "--5" here, so that a failure of from_chars below can only mean
    // the range, as with 2147483648.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return prefix + " is not a number";
    // Parsed whole, sign and all, so that the lowest int32 is in range.
    std::int32_t value = 0;
    auto [stop, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (ec != std::errc() || stop != typed.data() + typed.size())
        return prefix + " is out of range (-2147483648 to 2147483647)";
    // Written only on success; after a complaint out keeps its old value.
    out = value;
    return std::nullopt;
}

bool is_negative_number(std::string_view word) {
    // No option of the programs is a digit or a point.
    return word.size() >= 2 && word[0] == '-' &&
           ((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
}

}  // namespace cli
