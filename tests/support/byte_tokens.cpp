/*
 * Turns the textual byte notation into raw bytes in one left-to-right scan. parse_bytes picks a
 * parser by the first character of a token; the parsers share the index i, which they leave just
 * past what they read, and append to the same out. add_definition parses a value with the names
 * gathered so far, so a name must be defined before it is used. read_definitions feeds it a file
 * line by line and adds the path and line number to a failure.
 */
#include "byte_tokens.hpp"

#include <fstream>

#include "failure.hpp"

namespace support {
namespace {

// Upper-case digits give -1, which leaves A to Z free to start a name.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a quoted string starting at text[i] == '"'; i ends past the quote.
void parse_string(std::string_view text, std::size_t& i, std::string& out) {
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the loop and ends in the failure for an
        // unclosed string.
        if (++i == text.size()) break;
        switch (text[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // Not an octal escape: \012 gives a zero byte and then the characters 1 and 2.
            case '0':
                out += '\0';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'x': {
                // A digit past the end of text counts as -1, so a cut-off escape fails instead of
                // reading out of range. \x41 gives 4 * 16 + 1 = 65.
                int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
                int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) fail("\\x needs two lower-case hex digits");
                out += static_cast<char>(hi * 16 + lo);
                // Stops on the second digit; the loop's ++i steps past it.
                i += 2;
                break;
            }
            default:
                fail(std::string("unknown escape \\") + text[i]);
        }
    }
    fail("string not closed with \"");
}

// Takes whatever starts neither a string nor a name, so a stray character is reported here too.
// 0d0a*2 makes the group 0d 0a and appends it twice, four bytes in all.
void parse_hex(std::string_view text, std::size_t& i, std::string& out) {
    std::string group;
    std::size_t start = i;
    while (i < text.size() && hex_value(text[i]) >= 0) ++i;
    std::size_t digits = i - start;
    if (digits == 0 || digits % 2 != 0) {
        fail("expected a string, a name or an even number of lower-case hex digits at \"" +
             std::string(text.substr(start)) + "\"");
    }
    for (std::size_t k = start; k < i; k += 2) {
        group += static_cast<char>(hex_value(text[k]) * 16 + hex_value(text[k + 1]));
    }
    std::size_t times = 1;
    if (i < text.size() && text[i] == '*') {
        std::size_t count_start = ++i;
        // The count is built digit by digit from zero; *0 is accepted and appends nothing.
        times = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            times = times * 10 + static_cast<std::size_t>(text[i] - '0');
            ++i;
        }
        if (i == count_start) fail("a repeat count is needed after *");
    }
    for (std::size_t k = 0; k < times; ++k) out += group;
}

}  // namespace

std::string parse_bytes(std::string_view text, const definitions& names) {
    std::string out;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && is_blank(text[i])) ++i;
        // A # starts a comment only where a token could start; inside quotes parse_string has
        // already taken it as data.
        if (i == text.size() || text[i] == '#') return out;
        if (text[i] == '"') {
            parse_string(text, i, out);
        } else if (text[i] >= 'A' && text[i] <= 'Z') {
            std::size_t start = i;
            while (i < text.size() && is_name_char(text[i])) ++i;
            std::string_view name = text.substr(start, i - start);
            auto found = names.find(name);
            if (found == names.end()) fail("no define for " + std::string(name));
            out += found->second;
        } else {
            parse_hex(text, i, out);
        }
        // Refuses tokens that touch, such as "a""b" or 41#, and a name that runs into a lower-case
        // letter.
        if (i < text.size() && !is_blank(text[i])) {
            fail("tokens must be separated by blanks, at \"" + std::string(text.substr(i)) + "\"");
        }
    }
}

bool add_definition(std::string_view line, definitions& names) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    line.remove_prefix(i);
    // The size test must come before line[6] is read. A word such as "defined" has no blank there
    // and is not a define.
    if (!line.starts_with("define") || line.size() == 6 || !is_blank(line[6])) return false;
    line.remove_prefix(6);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    std::size_t end = 0;
    while (end < line.size() && !is_blank(line[end])) ++end;
    std::string name(line.substr(0, end));
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') fail("define NAME in upper case");
    for (char c : name) {
        if (!is_name_char(c)) fail("a name is upper case letters, digits and _, not " + name);
    }
    // The right side is evaluated first, so a malformed value leaves names unchanged and a first
    // define cannot refer to itself. A second one can: with A holding x, define A A "y" makes it
    // xxy.
    names[name] += parse_bytes(line.substr(end), names);  // a second define goes on with the first
    return true;
}

definitions read_definitions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot be read");
    definitions names;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::string_view line = text;
        // is_blank does not cover \r, so the line end of a CRLF file has to go here or it would be
        // parsed as a token.
        while (!line.empty() && (is_blank(line.front()) || line.front() == '\r'))
            line.remove_prefix(1);
        while (!line.empty() && (is_blank(line.back()) || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        try {
            if (!add_definition(line, names)) fail("this file holds only defines");
        } catch (const failure& f) {
            fail(path + ":" + std::to_string(number) + ": " + f.what());
        }
    }
    return names;
}

}  // namespace support
