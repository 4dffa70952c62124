// The counters as check looks at them: sound is what the program reads as
// its number with nothing after it but blanks and line ends ("7", " 7",
// "+7", "7\r\n"); anything else is damaged ("1e3", "7 8", "-3", "").
// A sound counter behind the highest number of its records, and a missing
// one while its record file has records, are findings too.
#pragma once

#include <cstdint>

#include "report/check/findings.hpp"
#include "report/register_snapshot.hpp"
#include "storage/status.hpp"

namespace report {

struct record_numbers {
    const char* path;  // the record file
    const char* what;  // "customer", "bill"
    bool known;        // the record file was read whole
    bool any;
    std::int32_t highest;
};

// Reads the open counter (or notes it missing) and says what is wrong with
// it; a failed read is returned.
[[nodiscard]] storage::status check_counter(findings& found, snapshot_file& counter,
                                            const record_numbers& records);

}  // namespace report
