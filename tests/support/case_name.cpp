/*
 * Replaces each non-alphanumeric byte with an underscore; the unsigned char cast keeps isalnum
 * defined.
 */
#include "case_name.hpp"

#include <cctype>

namespace support {

std::string case_name(std::string_view what) {
    std::string name;
    name.reserve(what.size());
    for (char ch : what) name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
    return name;
}

}  // namespace support
