// The rows of a sheet as the records they make: columns found by the
// exports' names (any order, any case), every field read as the register
// stores it. What a field alone shows to be wrong is a problem here; what
// needs the register (a customer's record, the numbers issued) is the
// checks' (row_checks.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/problems.hpp"
#include "import/sheet_reader.hpp"
#include "storage/records.hpp"

namespace import {

enum class sheet_kind { customers, bills };

struct customer_row {
    std::size_t line = 0;
    std::optional<std::int32_t> number;  // a restore's
    storage::name_field name{};
    float price = 0;
};

struct bill_row {
    std::size_t line = 0;
    std::optional<std::int32_t> number;  // a restore's
    std::int32_t customer = 0;
    std::int32_t units = 0;
    std::optional<std::string> name;  // as given
    std::optional<float> price;
};

// A sheet with a number or bill column is a restore from the exports: its
// rows keep their numbers and take their values as the menu stores them.
struct sheet_rows {
    bool numbered = false;
    std::vector<customer_row> customers;
    std::vector<bill_row> bills;
};

// The rows, and the problems found in their fields (none: every row read).
sheet_rows read_rows(sheet_kind kind, const sheet& s, std::vector<problem>& problems);

// text as check quotes bytes from a file: "Ann\x1b".
std::string quoted(std::string_view text);

}  // namespace import
