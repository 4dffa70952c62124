// tessarin-report check: reads every file of the register and says, one
// finding each, what is wrong with it. It changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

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

// How many opens of a record file of size bytes check reads at once: large
// files are read in stretches by threads of their own.
std::size_t check_readers(std::uint64_t size, std::size_t record_size);

check_result check_register(register_snapshot& snapshot, format f, output_stream& out);

}  // namespace report
