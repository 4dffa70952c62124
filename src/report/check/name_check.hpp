// The stored name fields of records as check looks at them.
#pragma once

#include <string_view>

#include "console/screen_name.hpp"
#include "storage/coding.hpp"
#include "storage/records.hpp"

namespace report {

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
            const std::string_view name = storage::name_text(field);
            return name.size() < storage::name_field_size && !console::has_screen_controls(name);
        }
    }
    return false;
}

}  // namespace report
