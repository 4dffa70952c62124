/*
 * Builds the binary customer and bill files that the report tests give to tessarin-report, starts
 * the program on them and reads back what it prints. Records are plain byte strings of fixed
 * width, joined with nothing between them. The run functions share one set of launch options and
 * hand them to support::run. CSV takes two steps: Python splits the text into rows, then those
 * rows are walked against the raw bytes, so that a lenient parser cannot hide loose quoting.
 */
#include "report_runs.hpp"

#include <gtest/gtest.h>
#include <pwd.h>

#include <bit>
#include <cstdio>
#include <string_view>

#include "support/quote.hpp"

namespace report_test {
namespace {

// Lowest byte first, whatever the host's own order: 258 is appended as 02 01 00 00.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xff);
}

// Takes 0-9 and lowercase a-f: 'f' gives 102 - 97 + 10 = 15.
std::uint8_t hex_digit(char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
}

// Two digits make a byte, so "4a6f" gives "Jo". Testing i + 1 keeps the loop inside the text when
// it is empty or of odd length.
std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(hex_digit(hex[i]) << 4 | hex_digit(hex[i + 1]));
    }
    return bytes;
}

bool needs_quotes(const std::string& field) {
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

std::string quoted_form(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Walks the bytes with the rows the reader found: each field written as
// itself or in quotes with its quotes doubled, and in quotes whenever it
// holds a comma, a quote, CR or LF; fields apart by commas, rows ended by
// CR LF, nothing else. Returns what is wrong, or nothing.
std::string check_csv_bytes(const std::string& csv,
                            const std::vector<std::vector<std::string>>& rows) {
    std::string_view rest = csv;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t f = 0; f < rows[r].size(); ++f) {
            const std::string& field = rows[r][f];
            const std::string where = "row " + std::to_string(r) + ", field " + std::to_string(f);
            if (f > 0 && !rest.starts_with(',')) return where + " follows no comma";
            if (f > 0) rest.remove_prefix(1);
            const std::string in_quotes = quoted_form(field);
            // The quoted form is tried first because an empty field is a prefix of anything:
            // written as a pair of quotes, it would otherwise match bare and leave the quotes
            // behind.
            if (rest.starts_with(in_quotes)) {
                rest.remove_prefix(in_quotes.size());
            } else if (needs_quotes(field)) {
                return where + " needs quotes, written as " + in_quotes;
            } else if (rest.starts_with(field)) {
                // Only a prefix was matched; surplus bytes after it fail the next check, for a
                // comma or for CR LF.
                rest.remove_prefix(field.size());
            } else {
                return where + " is not written as its bytes";
            }
        }
        if (!rest.starts_with("\r\n")) return "row " + std::to_string(r) + " ends in no CR LF";
        rest.remove_prefix(2);
    }
    if (!rest.empty()) return "bytes after the last row";
    return "";
}

}  // namespace

std::string name_field(std::string_view bytes) {
    // Names over 20 bytes are cut, as a longer field would shift every number after it in the
    // file.
    std::string field(bytes.substr(0, 20));
    field.resize(20, '\0');
    return field;
}

std::string customer_record(std::int32_t number, std::string_view name, float price) {
    // 28 bytes: the name, then number and price of 4 each.
    std::string out = name_field(name);
    put32(out, static_cast<std::uint32_t>(number));
    put32(out, std::bit_cast<std::uint32_t>(price));
    return out;
}

std::string bill_record(std::int32_t number, std::int32_t customer, std::string_view name,
                        float price, std::int32_t units) {
    std::string out;
    // 36 bytes, and unlike a customer's record it begins with the numbers; the name sits at offset
    // 8.
    put32(out, static_cast<std::uint32_t>(number));
    put32(out, static_cast<std::uint32_t>(customer));
    out += name_field(name);
    // The float's bits go in unchanged, so infinity and NaN can be written too.
    put32(out, std::bit_cast<std::uint32_t>(price));
    put32(out, static_cast<std::uint32_t>(units));
    return out;
}

std::string customers_file(const std::vector<customer>& customers) {
    std::string out;
    for (const customer& c : customers) out += customer_record(c.number, c.name, c.price);
    return out;
}

std::string bills_file(const std::vector<bill>& bills) {
    std::string out;
    for (const bill& b : bills) out += bill_record(b.number, b.customer, b.name, b.price, b.units);
    return out;
}

support::launch_options report_options(const std::vector<std::string>& args,
                                       const std::string& folder) {
    support::launch_options options;
    options.argv = {TESSARIN_REPORT};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.folder = folder;
    options.whole_input = "";
    return options;
}

support::run_result run_report(const std::vector<std::string>& args, const std::string& folder) {
    return support::run(report_options(args, folder), "");
}

support::run_result run_report_as(uid_t uid, const std::vector<std::string>& args,
                                  const std::string& folder) {
    support::launch_options options = report_options(args, folder);
    options.uid = uid;
    // The group is nobody's whichever uid is asked for.
    options.gid = nobody_gid();
    return support::run(options, "");
}

std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
    support::launch_options options;
    options.argv = {PYTHON3, CSV_ROWS_SCRIPT};
    // Fed as it reads: a check's CSV may be larger than a pipe holds.
    support::run_result parsed = support::run(options, csv);
    // EXPECT, as ASSERT cannot be used in a function that returns a value; the early return below
    // does its work.
    EXPECT_TRUE(parsed.clean_exit())
        << "Python's csv module refuses " << support::quoted(csv) << ": " << parsed.errors;
    std::vector<std::vector<std::string>> rows;
    if (!parsed.clean_exit()) return rows;
    // The script's output is an array of rows of hex strings, because a JSON string cannot carry
    // arbitrary bytes.
    for (const nlohmann::json& row : nlohmann::json::parse(parsed.output)) {
        std::vector<std::string> fields;
        for (const nlohmann::json& field : row)
            fields.push_back(from_hex(field.get<std::string>()));
        rows.push_back(fields);
    }
    const std::string wrong = check_csv_bytes(csv, rows);
    EXPECT_EQ(wrong, "") << "in " << support::quoted(csv);
    return rows;
}

nlohmann::json parse_json(const std::string& text) {
    // With exceptions off, bad text gives a discarded value, so the failure can show the text.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << support::quoted(text);
    return parsed;
}

std::string fixed6(double value) {
    // Holds any finite float price times 32-bit units: below 10^48, so at most 48 digits, a point,
    // six decimals and a sign, 56 characters.
    char text[128];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

uid_t nobody_uid() {
    const struct passwd* pw = ::getpwnam("nobody");
    // getpwnam gives null when there is no such user; 65534 is the usual number for nobody on
    // Linux.
    return pw != nullptr ? pw->pw_uid : 65534;
}

gid_t nobody_gid() {
    const struct passwd* pw = ::getpwnam("nobody");
    return pw != nullptr ? pw->pw_gid : 65534;
}

}  // namespace report_test
