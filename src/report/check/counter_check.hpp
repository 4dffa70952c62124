// The counters as check looks at them: sound is what the program reads as
// its number with nothing after it but blanks and line ends ("7", " 7",
// "+7", "7\r\n"); anything else is damaged ("1e3", "7 8", "-3", "").
// A sound counter behind the highest number of its records, and a missing
// one while its record file has records, are findings too. A counter is
// read before the record files, as the remedies of bills hang on it, and
// reported after them, beside their highest numbers.
#pragma once

#include <cstdint>
#include <optional>

#include "report/check/findings.hpp"
#include "report/register_snapshot.hpp"
#include "storage/counter_content.hpp"
#include "storage/status.hpp"

namespace report {

struct record_numbers {
    const char* path;  // the record file
    const char* what;  // "customer", "bill"
    bool known;        // the record file was read whole
    bool any;
    std::int32_t highest;
};

// What was read of a counter: its content when it is open and was read.
struct counter_reading {
    std::optional<storage::counter_content> content;
    storage::status failed = storage::status::success();

    // The number of a counter that is there and sound.
    std::optional<std::int32_t> sound() const { return content ? content->sound : std::nullopt; }
};

counter_reading read_counter(snapshot_file& counter);

// Says what is wrong with the counter as read, beside its records; a
// counter that is neither missing nor open is not looked at.
void check_counter(findings& found, const snapshot_file& counter, const counter_reading& reading,
                   const record_numbers& records);

}  // namespace report
