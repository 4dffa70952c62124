// tessarin-report check: reads every file of the register and says, one
// finding each, what is wrong with it. It changes nothing.
#pragma once

#include <cstdint>

#include "report/check/findings.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"
#include "report/register_snapshot.hpp"

namespace report {

struct check_result {
    std::uint64_t findings = 0;
    // A file could not be read (said on standard error), so the check is
    // not complete.
    bool incomplete = false;
};

// Remedies name commands in the words given. Memory that cannot be had for
// the tables is said on standard error ("check: out of memory"), and the
// check goes on with what it can still do.
check_result check_register(register_snapshot& snapshot, format f, const advice& words,
                            output_stream& out);

}  // namespace report
