// Whether a stored name field is sound: a zero byte ends it, and what comes
// before shows on a screen as it is (see console/screen_name.hpp). check
// asks this of every record, so the usual answer, yes, comes from a few
// vector instructions; anything unusual is looked at byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/screen_name.hpp"
#include "storage/records.hpp"

namespace report {

namespace name_check_detail {

#if defined(__SSE2__)
// One bit for each of the 16 bytes at p: set where the byte is a zero, or
// where it is "suspect": below 0x20, 0x7F, or 0xC2 (which starts a C1
// control, and many a letter).
inline void mark_bytes(const unsigned char* p, unsigned& suspects, unsigned& zeros) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i below_blank =
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2))));
    suspects = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(below_blank, other)));
    zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// Whether the first suspect byte of the field is a zero: then the name
// ends there, and nothing before it needs a closer look. (A zero is itself
// suspect.) The 20 bytes are read as bytes 0-15 and bytes 4-19.
inline bool ends_before_any_suspect(const unsigned char* field) {
    unsigned suspects_low = 0;
    unsigned zeros_low = 0;
    unsigned suspects_high = 0;
    unsigned zeros_high = 0;
    mark_bytes(field, suspects_low, zeros_low);
    mark_bytes(field + 4, suspects_high, zeros_high);
    const unsigned suspects = suspects_low | suspects_high << 4;
    const unsigned zeros = zeros_low | zeros_high << 4;
    return (suspects & (0U - suspects) & zeros) != 0;
}
#else
inline bool ends_before_any_suspect(const unsigned char* field) {
    for (std::size_t i = 0; i < storage::name_field_size; ++i) {
        const unsigned char c = field[i];
        if (c == 0) return true;
        if (c < 0x20 || c == 0x7F || c == 0xC2) return false;
    }
    return false;
}
#endif

}  // namespace name_check_detail

inline bool name_field_is_sound(const unsigned char* field) {
    if (name_check_detail::ends_before_any_suspect(field)) return true;
    // A C2 that starts a letter, or trouble: the slow, exact look.
    const void* zero = std::memchr(field, 0, storage::name_field_size);
    if (zero == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - field);
    return !console::has_screen_controls({reinterpret_cast<const char*>(field), length});
}

}  // namespace report
