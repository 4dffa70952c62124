// A column of a listing: its title, and how txt lays it out.
#pragma once

#include <cstddef>

namespace report {

enum class align { left, right };

struct column {
    const char* title;  // the header, and the key of a JSON object
    std::size_t width;  // characters in txt; a row's are far fewer than a stream buffers
    align side;
};

}  // namespace report
