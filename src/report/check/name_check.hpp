// The stored name fields of records as check looks at them.
#pragma once

#include <cstring>
#include <string_view>

#include "console/screen_name.hpp"
#include "storage/records.hpp"

namespace report {

// The name a field holds: its bytes up to the zero that ends it, or all of
// them when there is none.
inline std::string_view stored_name(const unsigned char* field) {
    const auto* text = reinterpret_cast<const char*>(field);
    const void* zero = std::memchr(text, 0, storage::name_field_size);
    return {text, zero == nullptr
                      ? storage::name_field_size
                      : static_cast<std::size_t>(static_cast<const char*>(zero) - text)};
}

// Whether a stored name field is sound: a zero byte ends it, and what comes
// before shows on a screen as it is (see console/screen_name.hpp). Most
// names are plain letters and blanks, known sound in one look at each byte;
// a byte that may start a control (C2 also starts many a letter) asks for
// the exact look.
inline bool name_field_is_sound(const unsigned char* field) {
    for (std::size_t i = 0; i < storage::name_field_size; ++i) {
        const unsigned char c = field[i];
        if (c == 0) return true;
        if (c < 0x20 || c == 0x7F || c == 0xC2) {
            const std::string_view name = stored_name(field);
            return name.size() < storage::name_field_size && !console::has_screen_controls(name);
        }
    }
    return false;
}

}  // namespace report
