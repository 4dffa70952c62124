// What the report tests share: a register made of records with any bytes in
// their name fields, a run of tessarin-report in it, and its JSON and CSV
// output read back by real parsers (nlohmann-json, and Python's csv module).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace report_test {

// A name field of exactly these bytes: shorter ones are padded with zeros,
// so "Eve\0junk" keeps bytes after its zero and 20 letters have none.
std::string name_field(std::string_view bytes);

std::string customer_record(std::int32_t number, std::string_view name, float price);
std::string bill_record(std::int32_t number, std::int32_t customer, std::string_view name,
                        float price, std::int32_t units);

struct customer {
    std::int32_t number;
    std::string name;  // the name field's bytes (see name_field)
    float price;
};

struct bill {
    std::int32_t number;
    std::int32_t customer;
    std::string name;
    float price;
    std::int32_t units;
};

std::string customers_file(const std::vector<customer>& customers);
std::string bills_file(const std::vector<bill>& bills);

// Runs tessarin-report with args in folder.
support::run_result run_report(const std::vector<std::string>& args, const std::string& folder);
// The same, as an unprivileged user (the tests run as root in CI).
support::run_result run_report_as(uid_t uid, const std::vector<std::string>& args,
                                  const std::string& folder);
support::launch_options report_options(const std::vector<std::string>& args,
                                       const std::string& folder);

// The rows of CSV as Python's csv module reads them, fields as bytes; empty
// with a test failure when it refuses the text. A test failure too when the
// bytes are not those rows written strictly: a field holding a comma, quote,
// CR or LF in quotes, its quotes doubled.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv);
// The JSON text parsed; a test failure when it is not JSON.
nlohmann::json parse_json(const std::string& text);

// "%f" of value, as the display writes it.
std::string fixed6(double value);

// An unprivileged user and group to run as.
uid_t nobody_uid();
gid_t nobody_gid();

}  // namespace report_test
