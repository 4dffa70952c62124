#include "report/name_match.hpp"

#include <unicase.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "console/utf8.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The folded characters of bytes into out, which has room for one a byte;
// their count, or nothing when the bytes are not valid UTF-8.
std::optional<std::size_t> fold_characters(std::string_view bytes, char32_t* out) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(bytes, i, &skip);
        if (length == 0) return std::nullopt;
        out[count++] = case_folded(console::utf8_code_point(bytes, i, length));
        i += length;
    }
    return count;
}

}  // namespace

// The lower case of the upper case puts together the letters that simple
// case folding does, for every character (k and the Kelvin sign, the three
// sigmas, the sharp s and its capital) but two: the dotted capital I and
// the dotless small i, which simple folding leaves alone and which would
// both become i.
char32_t case_folded(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(ascii_lower(static_cast<char>(c)));
    if (c == 0x130 || c == 0x131) return c;
    return uc_tolower(uc_toupper(c));
}

name_part::name_part(std::string_view part) : bytes_(part), folded_(part.size()) {
    const std::optional<std::size_t> count = fold_characters(part, folded_.data());
    valid_utf8_ = count.has_value();
    folded_.resize(count.value_or(0));
}

bool name_part::found_in(std::string_view name) const {
    if (bytes_.empty()) return true;
    std::array<char32_t, storage::name_field_size> characters{};
    if (name.size() <= characters.size()) {
        if (const std::optional<std::size_t> count = fold_characters(name, characters.data())) {
            // A part that is no valid UTF-8 is no run of whole characters.
            const auto end = characters.begin() + static_cast<std::ptrdiff_t>(*count);
            return valid_utf8_ &&
                   std::search(characters.begin(), end, folded_.begin(), folded_.end()) != end;
        }
    }
    auto same = [](char a, char b) { return ascii_lower(a) == ascii_lower(b); };
    return std::search(name.begin(), name.end(), bytes_.begin(), bytes_.end(), same) != name.end();
}

}  // namespace report
