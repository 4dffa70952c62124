#include "console/name_cut.hpp"

#include "console/utf8.hpp"

namespace console {
namespace {

bool is_continuation(std::string_view text, std::size_t at) {
    return is_utf8_continuation(static_cast<unsigned char>(text[at]));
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
    std::size_t skip = 0;
    const std::size_t length = utf8_character(text, start, &skip);
    return length > 1 && start + length > limit ? start : limit;
}

}  // namespace console
