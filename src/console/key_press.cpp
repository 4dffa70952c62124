#include "console/key_press.hpp"

#include "console/utf8.hpp"

namespace console {
namespace {

constexpr unsigned char escape = 0x1b;

// ESC [ ... final byte (a cursor or function key), ESC O X (keypad and F1
// to F4 on some terminals), or ESC and one byte (Alt with a key).
bool escape_goes_on(std::string_view key) {
    if (key.size() == 1) return true;
    auto second = static_cast<unsigned char>(key[1]);
    if (second == '[') {
        if (key.size() == 2) return true;
        auto last = static_cast<unsigned char>(key.back());
        return !(last >= 0x40 && last <= 0x7e);
    }
    if (second == 'O') return key.size() == 2;
    return false;
}

}  // namespace

bool key_goes_on(std::string_view key) {
    if (key.empty()) return true;
    if (key.size() >= max_key_length) return false;
    auto first = static_cast<unsigned char>(key[0]);
    if (first == escape) return escape_goes_on(key);
    const std::size_t length = utf8_announced_length(first);
    if (key.size() >= length) return false;
    return key.size() == 1 || is_utf8_continuation(static_cast<unsigned char>(key.back()));
}

}  // namespace console
