#include "report/formats/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {

char* put_integer(char* dst, std::int64_t value) {
    return std::to_chars(dst, dst + number_text_room, value).ptr;
}

char* put_fixed6(char* dst, double value) {
    if (!std::isfinite(value)) {
        // The rare case keeps printf's own spelling, sign of a NaN included.
        int n = std::snprintf(dst, number_text_room, "%f", value);
        return dst + (n > 0 ? n : 0);
    }
    return std::to_chars(dst, dst + number_text_room, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace report
