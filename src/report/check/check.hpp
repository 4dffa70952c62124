// tessarin-report check: reads every file of the register and says, one
// finding each, what is wrong with it. It changes nothing.
#pragma once

#include <cstddef>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"

namespace report {

struct check_result {
    std::size_t findings = 0;
    // A file could not be read (said on standard error), so the check is
    // not complete.
    bool incomplete = false;
};

check_result check_register(register_snapshot& snapshot, format f, output_stream& out);

}  // namespace report
