// A sheet's rows made into records of the register, all or none, under the
// exclusive folder lock with the signals held back. Every row is checked
// against the register as it stands under the lock before anything is
// made. Then the counter is raised past the numbers the rows take (so that
// none is ever issued twice, even if what follows is cut short), and the
// record file is replaced whole, its old records and the new ones, through
// the one whole-file writer: a power cut leaves the old file or the new one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "import/made_records.hpp"
#include "import/problems.hpp"
#include "import/sheet_rows.hpp"
#include "import/standing_sheet.hpp"
#include "storage/status.hpp"

namespace import {

struct request {
    sheet_kind kind = sheet_kind::customers;
    sheet_rows rows;
    // What the rows' fields showed, said with what the register shows.
    std::vector<problem> field_problems;
    bool dry_run = false;  // look, tell, change nothing
    bool again = false;    // made even if they already stand in the file
};

struct outcome {
    std::vector<problem> problems;  // any: refused, nothing made
    // Refused: the rows already stand in the file as these records.
    std::optional<standing_run> standing;
    storage::status error = storage::status::success();
    bool counter_raised = false;  // numbers were used up
    bool replaced = false;        // the record file is the new one
    // What was made, or would be: in the sheet's order.
    made_records made;

    bool done() const { return problems.empty() && !standing && error.ok(); }
};

// Works in the current folder. tell is called once the files are whole and
// the lock is gone, while an ending signal is still held back. A dry run
// takes the lock shared, only to see the files agree.
void import_rows(const request& r, const std::function<void(const outcome&)>& tell);

}  // namespace import
