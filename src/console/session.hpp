// What a dialogue speaks through: the answers it reads and the screen it
// writes. The program has one, over its standard input and output; a test
// makes its own over any descriptors.
#pragma once

#include "console/input.hpp"
#include "console/output.hpp"

namespace console {

struct session {
    input& in;
    output& out;
};

// Standard input and output, as every console read and write of the
// program shares them.
inline session standard_session() {
    return {in(), out()};
}

}  // namespace console
