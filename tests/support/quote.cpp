/*
 * Walks the bytes once and appends each as itself or as an escape between two double quotes.
 */
#include "quote.hpp"

#include <cstdio>

namespace support {

std::string quoted(std::string_view bytes) {
    std::string q = "\"";
    for (char c : bytes) {
        switch (c) {
            case '\n':
                q += "\\n";
                break;
            case '\t':
                q += "\\t";
                break;
            case '\r':
                q += "\\r";
                break;
            case '\\':
                q += "\\\\";
                break;
            case '"':
                q += "\\\"";
                break;
            default:
                // Where char is signed, a byte such as 0xe9 is negative and fails the first test,
                // so it is escaped as well.
                if (c >= 0x20 && c < 0x7f) {
                    q += c;
                } else {
                    char hex[5];
                    // Without the cast a negative char would widen to ffffffe9 and be cut short in
                    // the five-byte buffer.
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    q += hex;
                }
        }
    }
    return q + "\"";
}

}  // namespace support
