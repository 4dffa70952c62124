// Data repeated up to a length: how a few bytes of fuzz input become a file
// several scan blocks long.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

// unit, repeated and cut to length; unit itself when length is 0 or unit
// is empty.
inline std::string repeated(const std::string& unit, std::size_t length) {
    if (unit.empty() || length == 0) return unit;
    std::string out(length, '\0');
    std::size_t filled = std::min(unit.size(), length);
    std::memcpy(out.data(), unit.data(), filled);
    // Each pass copies what is there already, so the copies never overlap.
    for (; filled < length; filled *= 2)
        std::memcpy(out.data() + filled, out.data(), std::min(filled, length - filled));
    return out;
}
