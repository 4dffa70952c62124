/*
 * Turns a pending correction into one line of text and back, and keeps that line in a file of its
 * own. write_mark stores what mark_line produces; read_mark fetches raw bytes and reports trouble
 * without judging the content, which is left to parse_mark. parse_mark reads leniently, then
 * writes the result out again and demands identical bytes, so a change to the format must be made
 * in both the writing and the parsing helpers. shows_mark and finishing_command work on a parsed
 * mark.
 */
#include "storage/edit_mark.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "console/input.hpp"
#include "front/shell_quoting.hpp"
#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "storage/new_file_mode.hpp"
#include "storage/plain_file.hpp"
#include "storage/sys.hpp"

namespace storage {
namespace {

// The trailing blank belongs to the word: it keeps "renamed 5" from matching, and leaves the
// number at the start of what follows.
constexpr std::string_view rename_word = "rename ";
constexpr std::string_view reprice_word = "reprice ";

// The name within double quotes: printable ASCII as it is but for \ and
// ", \n \r \t, every other byte as \xHH. Only ASCII is in the file.
std::string escaped(std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // Two digits every time, so 0xE9 becomes \xe9 and a letter or digit after it in the
            // name cannot be read as part of the escape.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out + "\"";
}

// Lower case only, as escaped writes it; an upper-case digit gives -1 and the mark is refused.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of an escaped name; escaped() of them must give it back, which
// the caller sees to.
std::optional<std::string> unescaped(std::string_view text) {
    // The size test comes first because a lone quote is both front and back, and size() - 2 would
    // wrap around.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            // A bare quote or control byte passes here, but escaped would write it differently, so
            // the comparison in parse_mark refuses it.
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
            case '"':
                out += text[i];
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // i stands on the x, so the digits are at i + 1 and i + 2; a text that ends too
                // soon gives -1 instead of a read past its end. For "e9" the byte is 14 * 16 + 9 =
                // 233.
                const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

// The shortest decimal that reads back as the same float, without an
// exponent: a price as the command line takes it.
std::string price_text(float price) {
    // Ample for fixed notation: the largest finite float has 39 digits before the point.
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, price, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string();
}

// May leave m partly filled when it returns false, so the caller must drop it then.
bool parse_words(std::string_view line, edit_mark& m) {
    std::string_view rest;
    if (line.starts_with(rename_word)) {
        m.what = mark_kind::rename;
        rest = line.substr(rename_word.size());
    } else if (line.starts_with(reprice_word)) {
        m.what = mark_kind::reprice;
        rest = line.substr(reprice_word.size());
    } else {
        return false;
    }
    // Split at the first blank only, since a name may hold blanks of its own.
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view number = rest.substr(0, blank);
    const std::from_chars_result r =
        std::from_chars(number.data(), number.data() + number.size(), m.customer);
    // from_chars stops quietly at the first character it cannot use, so "12x" is caught only by
    // the end check. "007" gets through as 7 and fails the comparison in parse_mark.
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return false;
    const std::string_view value = rest.substr(blank + 1);
    if (m.what == mark_kind::reprice) {
        const std::optional<float> price = console::decimal_real(value);
        if (!price) return false;
        m.price = *price;
        return true;
    }
    const std::optional<std::string> name = unescaped(value);
    // Checked before make_name, which would cut a long name silently. The explicit length 2 is
    // needed because a plain C string would end at its zero byte and search for nothing.
    if (!name || name->size() > max_name_length ||
        name->find_first_of(std::string_view("\0\n", 2)) != std::string::npos) {
        return false;
    }
    m.name = make_name(*name);
    return true;
}

}  // namespace

std::string mark_line(const edit_mark& m) {
    std::string line =
        m.what == mark_kind::rename ? std::string(rename_word) : std::string(reprice_word);
    line += std::to_string(m.customer) + " ";
    line += m.what == mark_kind::rename ? escaped(name_text(m.name)) : price_text(m.price);
    return line + "\n";
}

std::optional<edit_mark> parse_mark(std::string_view bytes) {
    // The line end test also rules out empty input, for which size() - 1 below would wrap around.
    if (bytes.size() > edit_mark_limit || !bytes.ends_with('\n')) return std::nullopt;
    edit_mark m;
    if (!parse_words(bytes.substr(0, bytes.size() - 1), m)) return std::nullopt;
    // Only the one way of writing each mark: no other spelling of a number,
    // a price or a name, and nothing before or after.
    if (mark_line(m) != bytes) return std::nullopt;
    return m;
}

// Names are compared up to their first zero byte, so leftover bytes after it do not matter. Prices
// are compared by bits: 0 and -0 differ, and a NaN equals the same NaN.
bool shows_mark(const edit_mark& m, const customer& c) {
    if (m.what == mark_kind::rename) return name_text(c.name) == name_text(m.name);
    return std::bit_cast<std::uint32_t>(c.price) == std::bit_cast<std::uint32_t>(m.price);
}

// For customer 12 and price 3.5 the words after program are reprice, --bills, 12 and 3.5. program
// goes in unchanged, so the caller must have quoted it already.
std::string finishing_command(std::string_view program, const edit_mark& m) {
    std::string command(program);
    command += m.what == mark_kind::rename ? " rename " : " reprice --bills ";
    const std::string number = std::to_string(m.customer);
    const std::string value =
        m.what == mark_kind::rename ? std::string(name_text(m.name)) : price_text(m.price);
    // A word that begins with a dash would be taken for an option.
    if (number.starts_with('-') || value.starts_with('-')) command += "-- ";
    return command + number + " " + front::shell_bytes(value);
}

mark_reading read_mark(const char* path) {
    mark_reading out;
    result<file> opened = open_plain_file(path, O_RDONLY, 0);
    if (!opened.ok()) {
        // Only a failed call with ENOENT means there is no mark. Any other failure sets present,
        // so that a mark which cannot be read is not taken for none.
        if (opened.error.is(error_kind::failed_call) && opened.error.err == ENOENT) return out;
        out.present = true;
        if (is_not_plain_file(opened.error)) {
            out.plain = false;
            struct stat st {};
            // lstat does not follow links, so a link to a directory is not reported as a folder;
            // if the call fails, folder stays false.
            out.folder = sys().lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
        } else {
            out.problem = opened.error;
        }
        return out;
    }
    out.present = true;
    // One byte past the limit, so that a longer file arrives as 4097 bytes and parse_mark refuses
    // it, instead of seeing a cut piece that might look whole.
    out.bytes.resize(edit_mark_limit + 1);
    result<std::size_t> got = opened.value.read_full(out.bytes.data(), out.bytes.size());
    if (!got.ok()) {
        out.problem = got.error;
        out.bytes.clear();
        return out;
    }
    out.bytes.resize(got.value);
    if (status s = opened.value.close(); !s.ok()) out.problem = s;
    return out;
}

status write_mark(const char* path, const edit_mark& m) {
    const std::string line = mark_line(m);
    // O_EXCL makes this fail when anything is already at the name, and the return below comes
    // before the clean-up, so an earlier mark is never removed by a failed attempt to write a new
    // one.
    result<file> made =
        file::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (!made.ok()) return made.error;
    // The mark must be whole on the disk before its name is.
    status s = made.value.set_mode(new_file_mode(path));
    if (s.ok()) s = made.value.write_all(line.data(), line.size());
    if (s.ok()) s = made.value.sync();
    // Closed even after a failed step; the close error counts only when nothing failed before it.
    const status closed = made.value.close();
    if (s.ok()) s = closed;
    if (s.ok()) s = sync_directory(folder_of(path).c_str());
    // The result of the removal is dropped so that the caller gets the failure that led to it.
    if (!s.ok()) (void)remove_mark(path);
    return s;
}

status remove_mark(const char* path) {
    if (status s = remove_if_exists(path); !s.ok()) return s;
    // Without this flush a power cut could bring the name back, and a finished correction would
    // look unfinished.
    return sync_directory(folder_of(path).c_str());
}

}  // namespace storage
