/*
 * Turns arbitrary text into a single shell word, choosing the lightest form that works.
 * shell_bytes first asks whether a screen can show the bytes as they are: if so shell_word leaves
 * them bare or single-quotes them, and if not printf_format spells them out for a printf command.
 */
#include "front/shell_quoting.hpp"

#include "console/screen_name.hpp"
#include "console/utf8.hpp"

namespace front {
namespace {

bool is_plain_char(char c) {
    // The ranges are spelled out, so the locale has no say and bytes above ASCII are never plain.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (const char allowed : std::string_view("_./-+,:@%=")) {
        if (c == allowed) return true;
    }
    return false;
}

bool shows_as_typed(std::string_view bytes) {
    if (console::has_screen_controls(bytes)) return false;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(bytes, i, &skip);
        // A length of 0 marks bytes that are not valid UTF-8; returning here also keeps the loop
        // from standing still.
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// A printf format that prints exactly bytes, itself printable ASCII
// without a single quote: it goes within single quotes. A dash first would
// be taken for an option.
std::string printf_format(std::string_view bytes) {
    std::string format;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Both are special in a printf format, and doubling makes each stand for itself.
        if (c == '\\' || c == '%') {
            format += c;
            format += c;
        } else if (byte >= 0x20 && byte < 0x7F && c != '\'' && !(c == '-' && format.empty())) {
            format += c;
        } else {
            // Always three octal digits, so a digit that follows is not read into the escape: byte
            // 0x1B gives \033, and a "1" after it stays a separate character.
            format += '\\';
            format += static_cast<char>('0' + (byte >> 6));
            format += static_cast<char>('0' + ((byte >> 3) & 7));
            format += static_cast<char>('0' + (byte & 7));
        }
    }
    return format;
}

}  // namespace

bool is_plain_word(std::string_view text) {
    // An empty word would vanish from the command line; refused here, it is written as '' by
    // shell_word.
    if (text.empty()) return false;
    for (const char c : text) {
        if (!is_plain_char(c)) return false;
    }
    return true;
}

std::string shell_word(std::string_view text) {
    if (is_plain_word(text)) return std::string(text);
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string shell_bytes(std::string_view bytes) {
    if (shows_as_typed(bytes)) return shell_word(bytes);
    // The double quotes keep the shell from splitting the printed bytes at blanks or expanding
    // wildcards in them.
    return "\"$(printf '" + printf_format(bytes) + "')\"";
}

}  // namespace front
