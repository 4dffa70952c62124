/*
 * Turns a transcript into test cases, one line at a time. read_transcript feeds numbered lines to
 * a reader, which deals with defines, includes and case headings itself and hands other directives
 * to case_directive, to be stored in the case begun last. Byte strings are parsed at once with the
 * names known so far, so a later define does not change an earlier line. The first error ends the
 * reading. Rules that need a whole case are left to finish, which must run after the last line.
 */
#include "transcript.hpp"

#include <csignal>
#include <fstream>
#include <string_view>
#include <utility>

#include "support/byte_tokens.hpp"
#include "support/failure.hpp"

namespace e2e {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Carriage returns go as well, so a file with CRLF line ends reads the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word of s.
std::string_view next_word(std::string_view& s) {
    s = trim(s);
    // An empty s gives an empty word, which callers take as the end of the line. The rest comes
    // back trimmed, so it can be compared whole.
    std::size_t end = 0;
    while (end < s.size() && !is_blank(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    s = trim(s.substr(end));
    return word;
}

// Takes digits only, no sign, and leaves out alone on failure. In base 8, 644 goes 6, 52, 420.
bool parse_int(std::string_view s, int base, int& out) {
    if (s.empty()) return false;
    long value = 0;
    for (char c : s) {
        int digit = c - '0';
        if (digit < 0 || digit >= base) return false;
        value = value * base + digit;
        // Checked after each digit, so value cannot overflow however long the number is.
        if (value > 1000000) return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Without a slash and without the two dot names, a name stays directly inside the case's folder.
bool valid_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// 0 means an unknown name. STOP is not among these, so only the signal directive, which checks for
// it itself, accepts it.
int signal_number(std::string_view name) {
    if (name == "INT") return SIGINT;
    if (name == "TERM") return SIGTERM;
    if (name == "QUIT") return SIGQUIT;
    if (name == "HUP") return SIGHUP;
    if (name == "TSTP") return SIGTSTP;
    return 0;
}

// Holds the state between lines. After line or finish returns false, error() has the reason and
// the cases may be half filled.
class reader {
  public:
    explicit reader(std::string path) : path_(std::move(path)) {}

    bool line(int number, std::string_view text);
    bool finish();
    std::vector<test_case>& cases() { return cases_; }
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& why) {
        error_ = path_ + ":" + std::to_string(number_) + ": " + why;
        return false;
    }
    // Appends to out and does not clear it, which lets repeated directives add up.
    bool bytes(std::string_view text, std::string& out) {
        try {
            out += support::parse_bytes(text, names_);
            return true;
        } catch (const support::failure& f) {
            return fail(f.what());
        }
    }
    // The pointer is good until the next case is added, since the vector may move its elements.
    test_case* current() { return cases_.empty() ? nullptr : &cases_.back(); }
    bool file_line(std::vector<expected_file>& files, std::string_view rest, bool after);
    bool perm_line(std::vector<expected_file>& files, std::string_view rest);
    bool case_directive(test_case& c, std::string_view word, std::string_view rest);
    bool include(std::string_view name);

    std::string path_;
    int number_ = 0;
    support::definitions names_;
    std::vector<test_case> cases_;
    std::string error_;
};

// Takes in the defines of another file, named relative to this one.
bool reader::include(std::string_view name) {
    // For tests/a.test this is tests/. With no slash, npos + 1 wraps to 0 and dir is empty, so the
    // name is used as it stands.
    std::string dir = path_.substr(0, path_.find_last_of('/') + 1);
    try {
        for (const auto& [defined, bytes] : support::read_definitions(dir + std::string(name))) {
            names_[defined] += bytes;
        }
        return true;
    } catch (const support::failure& f) {
        error_ = path_ + ":" + std::to_string(number_) + ": " + f.what();
        return false;
    }
}

bool reader::file_line(std::vector<expected_file>& files, std::string_view rest, bool after) {
    std::string name(next_word(rest));
    if (!valid_file_name(name)) return fail("a plain file name is needed, not \"" + name + "\"");
    expected_file entry;
    entry.name = name;
    entry.line = number_;
    // probe looks ahead for a keyword; if there is none, rest is still whole and is parsed as
    // bytes. A keyword of the other directive, such as has in a before line, is treated as bytes
    // too.
    std::string_view probe = rest;
    std::string_view word = next_word(probe);
    if (word == "->" && !after) {
        entry.what = expected_file::kind::symlink;
        entry.content = std::string(next_word(probe));
        if (entry.content.empty() || !probe.empty()) return fail("a symlink needs one target");
    } else if (word == "has" && after) {
        entry.what = expected_file::kind::contains;
        if (!bytes(probe, entry.content)) return false;
    } else if (word == "same" && after) {
        if (!probe.empty()) return fail("nothing may follow same");
        entry.what = expected_file::kind::same;
    } else if (!bytes(rest, entry.content)) {
        return false;
    }
    // A second line for the same file adds bytes to it.
    for (expected_file& f : files) {
        if (f.name != name) continue;
        // Only plain bytes can be joined: a symlink, has or same entry admits no second line. The
        // joined entry keeps the line number of the first.
        if (f.what != expected_file::kind::bytes || entry.what != expected_file::kind::bytes) {
            return fail(name + " is given twice");
        }
        f.content += entry.content;
        return true;
    }
    files.push_back(std::move(entry));
    return true;
}

bool reader::perm_line(std::vector<expected_file>& files, std::string_view rest) {
    std::string_view name = next_word(rest);
    int perm = 0;
    if (!parse_int(next_word(rest), 8, perm) || !rest.empty())
        return fail("an octal mode is needed");
    for (expected_file& f : files) {
        // Looks only at files already listed, so chmod must follow its before and perm its after;
        // a symlink does not match.
        if (f.name == name && f.what != expected_file::kind::symlink) {
            f.perm = static_cast<mode_t>(perm);
            return true;
        }
    }
    return fail("the file " + std::string(name) + " must be given first");
}

bool reader::case_directive(test_case& c, std::string_view word, std::string_view rest) {
    if (word == "mode") {
        if (rest != "pipe" && rest != "pty" && rest != "job")
            return fail("mode is pipe, pty or job");
        c.pty = rest != "pipe";
        c.job = rest == "job";
    } else if (word == "program") {
        if (next_word(rest) != "passwd") return fail("program passwd ARG...");
        c.passwd = true;
        // Replaces an earlier settings line, so one meant for this case has to come after program.
        c.settings = test_case::settings_kind::missing;
        // Arguments are split at blanks with no quoting, so none can be empty or hold a blank.
        for (std::string_view arg = next_word(rest); !arg.empty(); arg = next_word(rest)) {
            c.args.emplace_back(arg);
        }
    } else if (word == "ignore") {
        int sig = signal_number(rest);
        if (sig == 0) return fail("ignore INT|TERM|QUIT|HUP|TSTP");
        c.ignored.push_back(sig);
    } else if (word == "signal") {
        step s{step::kind::signal, {}, 0, number_};
        s.sig = rest == "STOP" ? SIGSTOP : signal_number(rest);
        if (s.sig == 0 || s.sig == SIGTSTP) return fail("signal INT|TERM|QUIT|HUP|STOP");
        c.steps.push_back(std::move(s));
    } else if (word == "errors") {
        std::string text;
        if (!bytes(rest, text)) return false;
        c.errors = c.errors.value_or("") + text;
    } else if (word == "settings") {
        if (rest == "missing") {
            c.settings = test_case::settings_kind::missing;
        } else if (rest == "passwd") {
            c.settings = test_case::settings_kind::passwd;
        } else if (rest.starts_with("login ")) {
            (void)next_word(rest);
            c.settings = test_case::settings_kind::login;
            c.user = std::string(next_word(rest));
            c.password = std::string(next_word(rest));
            if (c.user.empty() || c.password.empty() || !rest.empty()) {
                return fail("settings login USER PASSWORD");
            }
        } else {
            c.settings = test_case::settings_kind::text;
            // bytes appends, so an earlier settings text has to go first.
            c.settings_text.clear();
            return bytes(rest, c.settings_text);
        }
    } else if (word == "before") {
        return file_line(c.before, rest, false);
    } else if (word == "chmod") {
        return perm_line(c.before, rest);
    } else if (word == "after") {
        return file_line(c.after, rest, true);
    } else if (word == "perm") {
        return perm_line(c.after, rest);
    } else if (word == "show" || word == "type") {
        step s{word == "show" ? step::kind::show : step::kind::type, {}, 0, number_};
        if (!bytes(rest, s.bytes)) return false;
        // Consecutive lines of one kind are one step.
        if (!c.steps.empty() && c.steps.back().what == s.what && s.what == step::kind::show) {
            // Only show lines are joined: show "ab" followed by show "c" waits for abc as one
            // step, under the first line's number. Two type lines stay two steps.
            c.steps.back().bytes += s.bytes;
        } else {
            c.steps.push_back(std::move(s));
        }
    } else if (word == "quiet") {
        step s{step::kind::quiet, {}, 0, number_};
        if (!parse_int(rest, 10, s.ms) || s.ms == 0) return fail("quiet needs milliseconds");
        c.steps.push_back(std::move(s));
    } else if (word == "rest") {
        std::string_view how = next_word(rest);
        if (how != "has" && how != "lacks") return fail("rest has ... or rest lacks ...");
        std::string text;
        if (!bytes(rest, text)) return false;
        // Every string holds the empty one, so has would be true of any screen and lacks of none.
        if (text.empty()) return fail("rest needs a text");
        (how == "has" ? c.rest_has : c.rest_lacks).push_back(std::move(text));
    } else if (word == "status") {
        std::string_view how = next_word(rest);
        if (how == "exit" && parse_int(rest, 10, c.exit_code) && c.exit_code < 256) {
            c.term_signal = 0;
        } else if (how == "signal" && signal_number(rest) != 0) {
            c.term_signal = signal_number(rest);
        } else {
            return fail("status exit N, or status signal INT|TERM|QUIT|HUP");
        }
    } else {
        return fail("unknown directive " + std::string(word));
    }
    return true;
}

bool reader::line(int number, std::string_view text) {
    number_ = number;
    std::string_view rest = trim(text);
    if (rest.empty() || rest.front() == '#') return true;
    std::string_view word = next_word(rest);
    if (word == "define") {
        try {
            // Gets the whole line, not rest: the word define is still in it.
            return support::add_definition(text, names_);
        } catch (const support::failure& f) {
            return fail(f.what());
        }
    }
    if (word == "include") return include(rest);
    if (word == "case") {
        // The first colon ends the number, so the title may hold more of them.
        std::size_t colon = rest.find(':');
        int n = 0;
        if (colon == std::string_view::npos || !parse_int(trim(rest.substr(0, colon)), 10, n)) {
            return fail("case N: title");
        }
        // With two cases read, only case 3 is accepted, so the numbers have no gaps or repeats.
        int expected = static_cast<int>(cases_.size()) + 1;
        if (n != expected) return fail("case " + std::to_string(expected) + " comes next");
        test_case c;
        c.number = n;
        c.title = std::string(trim(rest.substr(colon + 1)));
        c.line = number;
        cases_.push_back(std::move(c));
        return true;
    }
    test_case* c = current();
    if (c == nullptr) return fail("only define may come before the first case");
    return case_directive(*c, word, rest);
}

// Checked at the end because mode may come after the lines that depend on it.
bool reader::finish() {
    for (const test_case& c : cases_) {
        number_ = c.line;
        if (!c.ignored.empty() && !c.job) return fail("ignore needs mode job");
        for (const step& s : c.steps) {
            if (s.what == step::kind::quiet && !c.pty) return fail("quiet needs mode pty");
            if (s.what == step::kind::signal && !c.pty) return fail("signal needs mode pty or job");
        }
    }
    if (cases_.empty()) return fail("no case in the file");
    return true;
}

}  // namespace

// Gives no cases at all on an error, even if earlier ones were read well; error is set only then.
std::optional<std::vector<test_case>> read_transcript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    reader r(path);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!r.line(number, text)) {
            error = r.error();
            return std::nullopt;
        }
    }
    if (!r.finish()) {
        error = r.error();
        return std::nullopt;
    }
    return std::move(r.cases());
}

}  // namespace e2e
