// A month's readings for the benchmarks' registers (record_files.hpp): a
// sheet of customers 1 to rows, each with the same units. Units other than
// the registers' own 100 make bills that do not stand there yet.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

inline std::string readings_sheet(std::int32_t rows, std::int32_t units) {
    std::string sheet = "customer,units\n";
    const std::string units_text = std::to_string(units);
    for (std::int32_t i = 1; i <= rows; ++i) {
        sheet += std::to_string(i);
        sheet += ',';
        sheet += units_text;
        sheet += '\n';
    }
    return sheet;
}

}  // namespace bench
