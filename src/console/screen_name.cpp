#include "console/screen_name.hpp"

#include <cstddef>

namespace console {
namespace {

// Bytes of the control that starts at stored[i]: 1 for a C0 control or
// DEL, 2 for a UTF-8 encoded C1 control, 0 for anything else.
std::size_t control_length(std::string_view stored, std::size_t i) {
    const auto byte = static_cast<unsigned char>(stored[i]);
    if (byte < 0x20 || byte == 0x7F) return 1;
    if (byte == 0xC2 && i + 1 < stored.size()) {
        const auto next = static_cast<unsigned char>(stored[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

}  // namespace

void append_screen_name(std::string& out, std::string_view stored) {
    std::size_t i = 0;
    while (i < stored.size()) {
        std::size_t start = i;
        std::size_t length = 0;
        while (i < stored.size() && (length = control_length(stored, i)) == 0) ++i;
        out.append(stored.substr(start, i - start));
        if (i < stored.size()) {
            out += '?';
            i += length;
        }
    }
}

std::string screen_name(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    append_screen_name(out, stored);
    return out;
}

bool has_screen_controls(std::string_view stored) {
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (control_length(stored, i) != 0) return true;
    }
    return false;
}

}  // namespace console
