// The record files' part of check, one stretch of a file at a time, so that
// the stretches of a large file can be read by threads of their own. What a
// stretch finds is kept in the order found and written out afterwards, in
// file order; findings are rare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/check/customer_table.hpp"
#include "report/check/number_tally.hpp"
#include "storage/file.hpp"
#include "storage/record_scan.hpp"
#include "storage/status.hpp"

namespace report {

struct finding {
    const char* file;
    std::string problem;
};

// The records first_record to first_record + records of one open of a file.
struct stretch {
    const char* path;
    storage::file* file;
    std::uint64_t first_record = 0;
    std::uint64_t records = 0;
};

struct stretch_findings {
    std::vector<finding> found;
    storage::status failure = storage::status::success();  // a read that failed, or no memory
};

// The customers as the bills see them: the table, and cust.txt still open,
// to read a customer's record again where a bill's fingerprint is not its.
struct customers_seen {
    const customer_table* table = nullptr;
    const storage::file* file = nullptr;
    const char* path = nullptr;
    bool known = false;  // cust.txt was read whole
};

// Reads the stretch of cust.txt, telling filler its numbers.
void check_customer_stretch(const stretch& s, storage::record_reader& reader,
                            customer_table::filler& filler, stretch_findings& out);

// Reads the stretch of bill1.txt, tallying its numbers.
void check_bill_stretch(const stretch& s, storage::record_reader& reader,
                        const customers_seen& customers, number_tally& numbers,
                        stretch_findings& out);

// "record 5 carries customer number 3, not above the 7 before it"
std::string not_rising(std::uint64_t record, std::int32_t number, std::int32_t before);

// A little printf for the texts of findings.
template <class... Args>
std::string finding_text(const char* format, Args... args);

}  // namespace report

#include <algorithm>
#include <cstdio>

template <class... Args>
std::string report::finding_text(const char* format, Args... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return {buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0};
}
