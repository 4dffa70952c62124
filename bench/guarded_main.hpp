// A benchmark program ends on a failure with its reason and status 1; the
// failure unwinds first, so the scratch folders go with it. A benchmark
// without its data has nothing to say.
#pragma once

#include <cstdio>

#include "support/failure.hpp"

namespace bench {

template <class Body>
int guarded_main(const char* program, Body&& body) {
    try {
        return body();
    } catch (const support::failure& f) {
        std::fprintf(stderr, "%s: %s\n", program, f.what());
        return 1;
    }
}

}  // namespace bench
