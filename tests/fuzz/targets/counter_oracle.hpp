// What a counter file's content means, worked out a second way, with the C
// library's strtoll: the number "%d" would read after white space, if it is
// in the 32-bit range and not negative. A number that runs to the end of 64
// or more bytes is damaged, as the program reads only that much of the file.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t counter_read_limit = 64;

inline std::optional<std::int32_t> expected_counter(std::string_view text) {
    std::string copy(text);  // strtoll stops at a zero byte, as the program does
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < 0 || value > INT32_MAX) return std::nullopt;
    if (end == begin + copy.size() && copy.size() >= counter_read_limit) return std::nullopt;
    return static_cast<std::int32_t>(value);
}
