/*
 * Turns the login settings file into checked values, or into a refusal worded for the operator.
 * load_settings opens the file, judges the open file and the folders that lead to it, and only
 * then reads it, so that no text of a distrusted file is parsed. parse_settings takes line after
 * line from next_line, checks each value as it is stored and stops at the first fault.
 * folder_line_of walks the lines in the same way, but looks for one key and passes over whatever
 * else it meets.
 */
#include "login/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "login/hash_check.hpp"
#include "login/settings_advice.hpp"
#include "login/settings_folders.hpp"
#include "login/settings_trust.hpp"
#include "storage/file.hpp"
#include "storage/sys.hpp"

namespace login {
namespace {

constexpr std::size_t max_settings_bytes = 64 * 1024;

// The carriage return is among them so that lines ending in CR LF read like the others; the
// newline itself is cut off by next_line.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the same text, which must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string how_to_make(const std::string& path) {
    return "\n Make a new one with:  tessarin-passwd -o " + path + " USER\n";
}

// A piece of the file shown in an error: short, and with control characters
// replaced, so that a damaged or binary file cannot garble the screen.
std::string quoted(std::string_view text) {
    // Counted in bytes: of a text of 45, the first 40 are shown and then "...". Bytes from 0x80 up
    // pass unchanged.
    constexpr std::size_t shown = 40;
    std::string q = "\"";
    for (char c : text.substr(0, shown)) {
        auto u = static_cast<unsigned char>(c);
        q += u < 0x20 || u == 0x7f ? '?' : c;
    }
    if (text.size() > shown) q += "...";
    return q + "\"";
}

using settings_or_refusal = storage::result<settings, refusal>;

settings_or_refusal failure(const std::string& path, const std::string& problem, bool on_a_line) {
    return {{"\n Tessarin cannot start: " + path + (on_a_line ? ", " : ": ") + problem + "." +
             (on_a_line ? "\n Mend that line, or make a new file with:  tessarin-passwd -o " +
                              path + " USER\n"
                        : how_to_make(path))}};
}

settings_or_refusal cannot_start(const std::string& path, const std::string& problem,
                                 const std::string& advice) {
    return {{"\n Tessarin cannot start: " + path + ": " + problem + ".\n" + advice}};
}

settings_or_refusal distrusted(const std::string& path, const distrust& why) {
    return cannot_start(path, why.problem, why.advice);
}

// A failure no new file mends.
settings_or_refusal not_done(const std::string& path, const char* what, int err) {
    return cannot_start(
        path,
        std::string("the login settings file cannot be ") + what + " (" + std::strerror(err) + ")",
        " Mend that, or set TESSARIN_CONFIG to another settings file.\n");
}

settings_or_refusal line_failure(const std::string& path, int line, const std::string& problem) {
    return failure(path, "line " + std::to_string(line) + ": " + problem, true);
}

// The next line that is neither blank nor a comment, trimmed, taken off
// the front of text; false when there is none. number counts every line.
bool next_line(std::string_view& text, int& number, std::string_view& line) {
    while (!text.empty()) {
        // A last line without a newline gives npos: substr then takes all that is left, and text
        // becomes empty, which ends the loop.
        std::size_t end = text.find('\n');
        line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines and comments count too, so the number in an error is the one an editor
        // shows.
        ++number;
        if (!line.empty() && line.front() != '#') return true;
    }
    return false;
}

// Stores val as key's value; what is wrong with it, if anything.
std::string take_value(settings& s, std::string_view key, std::string_view val) {
    // parse_settings lets only the three known keys through, so what is neither user nor folder is
    // the hash. A value may be stored before it is found wrong, because a fault makes
    // parse_settings return the refusal and drop the settings.
    if (key == "user") {
        if (!valid_login_word(val))
            return "the user must be one word of 1 to 19 characters, without blanks";
        s.user = val;
        return {};
    }
    if (key == "folder") {
        s.folder = val;
        return folder_fault(val);
    }
    s.password_hash = val;
    return hash_fault(s.password_hash);
}

}  // namespace

// The length is counted in bytes. The range from tab to carriage return takes in newline, vertical
// tab and form feed; a NUL is refused because it would end the word early wherever it is handled
// as a C string.
bool valid_login_word(std::string_view word) {
    if (word.empty() || word.size() > max_word_length) return false;
    for (char c : word) {
        if (c == ' ' || (c >= '\t' && c <= '\r') || c == '\0') return false;
    }
    return true;
}

settings_or_refusal parse_settings(const std::string& path, std::string_view text) {
    settings value;
    value.path = path;
    int user_line = 0;
    int hash_line = 0;
    int folder_line = 0;
    int number = 0;
    std::string_view line;
    while (next_line(text, number, line)) {
        // Only the first "=" divides the line, so a value may hold more of them: "folder =
        // /srv/a=b" gives "/srv/a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return line_failure(path, number, quoted(line) + " is not of the form key = value");
        }
        std::string_view key = trim(line.substr(0, eq));
        std::string_view val = trim(line.substr(eq + 1));
        // Points at the place that keeps the line on which this key was set. Lines are numbered
        // from 1, so 0 means not set yet, and null means an unknown key.
        int* seen = key == "user"            ? &user_line
                    : key == "password_hash" ? &hash_line
                    : key == "folder"        ? &folder_line
                                             : nullptr;
        if (seen == nullptr) {
            return line_failure(
                path, number,
                "unknown key " + quoted(key) + " (the keys are user, password_hash and folder)");
        }
        // Refused rather than letting the later line win, which would leave the operator with a
        // line that has no effect.
        if (*seen != 0) {
            return line_failure(
                path, number,
                std::string(key) + " is set again (first on line " + std::to_string(*seen) + ")");
        }
        *seen = number;
        if (std::string fault = take_value(value, key, val); !fault.empty()) {
            return line_failure(path, number, fault);
        }
    }
    // Only these two must be there; without a folder line the folder stays empty. A user line with
    // an empty value never gets this far, as take_value refuses it.
    if (user_line == 0) return failure(path, "there is no user line", false);
    if (hash_line == 0) return failure(path, "there is no password_hash line", false);
    return {.value = std::move(value)};
}

std::string folder_fault(std::string_view dir) {
    if (dir.empty() || dir.front() != '/') {
        return "the folder must be an absolute path, beginning with \"/\"";
    }
    // A newline in the path would split the settings line in two. Of the blanks that trim cuts,
    // tab and carriage return are caught here as well, which leaves only the space for the test
    // after the loop.
    for (char c : dir) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "the folder may not hold a control character";
    }
    // The blanks at a line's end are not read as part of its value.
    if (dir.back() == ' ') return "the folder may not end with a blank";
    return {};
}

// Returns a copy, since line is only a view into text. A line "folder =" gives an empty string,
// which is not the same as having no folder line.
std::optional<std::string> folder_line_of(std::string_view text) {
    int number = 0;
    std::string_view line;
    while (next_line(text, number, line)) {
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && trim(line.substr(0, eq)) == "folder")
            return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

settings_or_refusal load_settings(const settings_place& place) {
    const std::string& path = place.path;
    // A link is followed: its target is what is judged. Nothing at the name
    // may make the open wait (a FIFO) or take a terminal.
    storage::result<storage::file> f =
        storage::file::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    // Opening a socket fails with ENXIO, so there is no descriptor to examine and it is told here
    // as not being a plain file.
    if (!f.ok() && f.error.err == ENXIO) {
        return distrusted(path, not_a_plain_file(path));
    }
    if (!f.ok() && f.error.err == ENOENT) return {{missing_text(place)}};
    if (!f.ok() && f.error.err == EACCES) return {{denied_text(path)}};
    if (!f.ok()) return not_done(path, "opened", f.error.err);
    // Taken from the open descriptor, so what is judged is the file that will be read, even if its
    // name comes to point elsewhere. folders_refusal compares the name with this same st.
    struct stat st {};
    if (storage::sys().fstat(f.value.fd(), &st) < 0) return not_done(path, "examined", errno);
    if (std::optional<distrust> why = distrust_of(st, ::geteuid(), path))
        return distrusted(path, *why);
    if (std::string why = folders_refusal(path, st); !why.empty()) return {{why}};
    // One byte more than allowed: a file of exactly 65536 bytes passes, while a larger one fills
    // at least 65537 and is refused instead of being cut without a word.
    std::string text(max_settings_bytes + 1, '\0');
    storage::result<std::size_t> got = f.value.read_full(text.data(), text.size());
    if (!got.ok()) return not_done(path, "read", got.error.err);
    if (got.value > max_settings_bytes) {
        return failure(path, "the file is larger than 64 KiB, too large for login settings", false);
    }
    text.resize(got.value);
    settings_or_refusal parsed = parse_settings(path, text);
    // The text cannot tell who owns the file. enter_register_folder accepts folders of this owner
    // besides root's; left at 0, it would accept root's alone.
    parsed.value.owner = st.st_uid;
    return parsed;
}

}  // namespace login
