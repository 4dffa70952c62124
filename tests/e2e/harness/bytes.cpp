/*
 * Turns the token notation of the transcript files into bytes, and bytes into a printable quoted
 * string. parse_bytes walks the text once with an index that its helpers share by reference: the
 * first character of a token picks the reader, which appends to out and leaves the index just past
 * the token. An error stops the walk at once, so out may then hold the bytes of earlier tokens.
 */
#include "bytes.hpp"

#include <cstdio>

namespace e2e {
namespace {

// Upper case gives -1, which keeps hex groups apart from names: FF is looked up as a define, ff is
// one byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads a quoted string starting at text[i] == '"'; i ends past the quote.
bool parse_string(std::string_view text, std::size_t& i, std::string& out, std::string& error) {
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as a string not
        // closed.
        if (++i == text.size()) break;
        switch (text[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'x': {
                int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
                int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two lower-case hex digits";
                    return false;
                }
                // For \x0a this adds 0 * 16 + 10 = 10; i then rests on the last digit and the loop
                // steps past it.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + text[i];
                return false;
        }
    }
    error = "string not closed with \"";
    return false;
}

bool parse_hex(std::string_view text, std::size_t& i, std::string& out, std::string& error) {
    std::string group;
    std::size_t start = i;
    while (i < text.size() && hex_value(text[i]) >= 0) ++i;
    std::size_t digits = i - start;
    // No digits at all means that no token can start with this character, so this is also the
    // error for stray text.
    if (digits == 0 || digits % 2 != 0) {
        error = "expected a string, a name or an even number of lower-case hex digits at \"" +
                std::string(text.substr(start)) + "\"";
        return false;
    }
    for (std::size_t k = start; k < i; k += 2) {
        group += static_cast<char>(hex_value(text[k]) * 16 + hex_value(text[k + 1]));
    }
    std::size_t times = 1;
    if (i < text.size() && text[i] == '*') {
        std::size_t count_start = ++i;
        // For *13 the count goes 0, 1, 13; *0 is accepted and adds nothing.
        times = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            times = times * 10 + static_cast<std::size_t>(text[i] - '0');
            ++i;
        }
        if (i == count_start) {
            error = "a repeat count is needed after *";
            return false;
        }
    }
    for (std::size_t k = 0; k < times; ++k) out += group;
    return true;
}

}  // namespace

bool parse_bytes(std::string_view text, const definitions& names, std::string& out,
                 std::string& error) {
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i == text.size() || text[i] == '#') return true;
        if (text[i] == '"') {
            if (!parse_string(text, i, out, error)) return false;
        } else if (text[i] >= 'A' && text[i] <= 'Z') {
            std::size_t start = i;
            while (i < text.size() && is_name_char(text[i])) ++i;
            std::string_view name = text.substr(start, i - start);
            auto found = names.find(name);
            if (found == names.end()) {
                error = "no define for " + std::string(name);
                return false;
            }
            out += found->second;
        } else if (!parse_hex(text, i, out, error)) {
            return false;
        }
        // Two tokens may not touch, and a # starts a comment only where a token could start: 41#
        // is an error, 41 # is not.
        if (i < text.size() && !is_blank(text[i])) {
            error = "tokens must be separated by blanks, at \"" + std::string(text.substr(i)) + "\"";
            return false;
        }
    }
}

std::string quoted(std::string_view bytes) {
    std::string q = "\"";
    for (char c : bytes) {
        switch (c) {
            case '\n': q += "\\n"; break;
            case '\t': q += "\\t"; break;
            case '\r': q += "\\r"; break;
            case '\\': q += "\\\\"; break;
            case '"': q += "\\\""; break;
            default:
                if (c >= 0x20 && c < 0x7f) {
                    q += c;
                } else {
                    // Room for a backslash, x, two digits and the terminating null. The cast
                    // matters where char is signed: 0x80 would widen to ffffff80 and be cut to
                    // \xff.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    q += hex;
                }
        }
    }
    return q + "\"";
}

}  // namespace e2e
