// What tessarin-import says: the listing of what it made, as tessarin-report
// lists those records, with a last line that sums it up, "made 40 bills,
// numbers 1201 to 1240: 4812 units, 3512.400000"; and its refusals.
#pragma once

#include <string>
#include <vector>

#include "import/register_import.hpp"
#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"

namespace import {

// "made 3 customers, numbers 6 to 8", "would make 1 bill, number 7: 120
// units, 300.000000" for a dry run.
std::string summary_line(const outcome& o, bool dry_run);

// The listing of what was made, in f; in txt with the summary line last.
void write_made(const outcome& o, bool dry_run, report::format f, report::output_stream& out);

// What is said when a sheet is refused: each problem's line, then "FILE: N
// problems; nothing made".
std::vector<std::string> refusal_lines(const std::string& file,
                                       const std::vector<problem>& problems);

inline constexpr const char* nothing_made = "nothing made";

// The refusal of a sheet that already stands in the file: "these 40
// readings already stand as bills 1201 to 1240; nothing made (--again
// makes them once more)".
std::string standing_refusal(sheet_kind kind, const standing_run& run);

// What a failure left, after its description: nothing made, numbers used
// up, or records made that a power cut may still take.
std::string failure_left(const outcome& o);

}  // namespace import
