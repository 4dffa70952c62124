// The rows of a sheet as the records they make: columns found by the
// exports' names (any order, any case), every field read as the register
// stores it. What a field alone shows to be wrong is a problem here; what
// needs the register (a customer's record, the numbers issued) is the
// checks' (row_checks.hpp).
#pragma once

#include <climits>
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

// Where a row's name is in its sheet's names.
struct name_place {
    static constexpr std::uint32_t not_given = UINT32_MAX;
    std::size_t at = 0;
    std::uint32_t size = not_given;
};

// A month's reading: all that most sheets of bills give.
struct bill_row {
    std::size_t line = 0;
    std::int32_t customer = 0;
    std::int32_t units = 0;
};

// What a bill row's other columns give, where the sheet has any.
struct bill_extras {
    std::optional<std::int32_t> number;  // a restore's
    std::optional<float> price;
    name_place name;  // as given
};

// A sheet with a number or bill column is a restore from the exports: its
// rows keep their numbers and take their values as the menu stores them.
struct sheet_rows {
    bool numbered = false;
    std::vector<customer_row> customers;
    std::vector<bill_row> bills;
    // Beside each of the bills when the sheet has a bill, name or price
    // column, else none: a sheet of readings holds 16 bytes a row.
    std::vector<bill_extras> extras;
    std::string names;          // the bills' names, one after another
    std::size_t rows_read = 0;  // below the header, with problems or not

    const bill_extras& extras_of(std::size_t bill) const {
        static const bill_extras none;
        return extras.empty() ? none : extras[bill];
    }
    std::optional<std::string_view> name_of(std::size_t bill) const {
        const name_place& at = extras_of(bill).name;
        if (at.size == name_place::not_given) return std::nullopt;
        return std::string_view(names).substr(at.at, at.size);
    }
};

// The rows of the sheet the cursor reads, its header first, and the
// problems found in their fields (none: every row read). The cursor is
// read to its end or its fault, which holds over any problem.
sheet_rows read_rows(sheet_kind kind, sheet_cursor& cursor, std::vector<problem>& problems);

// text as check quotes bytes from a file: "Ann\x1b".
std::string quoted(std::string_view text);

}  // namespace import
