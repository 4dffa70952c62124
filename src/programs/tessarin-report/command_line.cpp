#include "programs/tessarin-report/command_line.hpp"

#include <getopt.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.hpp"
#include "programs/tessarin-report/help_text.hpp"

namespace report {
namespace {

// What an option is, whichever way it was written.
enum class key { folder, format, file, help, version, name, customer, bill, from, to, decimals };

// getopt_long's codes: the letter for a short option, and one of these for
// a long one, so that a message names the option as it was typed.
enum long_code : int {
    long_format = 1000,
    long_file,
    long_help,
    long_version,
    long_name,
    long_customer,
    long_bill,
    long_from,
    long_to,
    long_decimals,
};

constexpr struct option long_options[] = {
    {"output-format", required_argument, nullptr, long_format},
    {"output-file", required_argument, nullptr, long_file},
    {"help", no_argument, nullptr, long_help},
    {"version", no_argument, nullptr, long_version},
    {"name", required_argument, nullptr, long_name},
    {"customer", required_argument, nullptr, long_customer},
    {"bill", required_argument, nullptr, long_bill},
    {"from", required_argument, nullptr, long_from},
    {"to", required_argument, nullptr, long_to},
    {"decimals", required_argument, nullptr, long_decimals},
    {nullptr, 0, nullptr, 0},
};

// "-" first: words that are no option come back in their place (code 1),
// whatever POSIXLY_CORRECT says; ":" next: a missing value is told apart.
constexpr const char* short_options = "-:C:O:o:h";

struct option_kind {
    int code;
    key what;
    const char* typed;
};

constexpr option_kind option_kinds[] = {
    {'C', key::folder, "-C"},
    {'O', key::format, "-O"},
    {long_format, key::format, "--output-format"},
    {'o', key::file, "-o"},
    {long_file, key::file, "--output-file"},
    {'h', key::help, "-h"},
    {long_help, key::help, "--help"},
    {long_version, key::version, "--version"},
    {long_name, key::name, "--name"},
    {long_customer, key::customer, "--customer"},
    {long_bill, key::bill, "--bill"},
    {long_from, key::from, "--from"},
    {long_to, key::to, "--to"},
    {long_decimals, key::decimals, "--decimals"},
};

const option_kind* kind_of(int code) {
    for (const option_kind& k : option_kinds) {
        if (k.code == code) return &k;
    }
    return nullptr;
}

struct command_name {
    const char* word;
    command what;
};

constexpr command_name commands[] = {
    {"customers", command::customers},
    {"bills", command::bills},
    {"summary", command::summary},
    {"check", command::check},
};

constexpr const char* command_list = "customers, bills, summary or check";

std::optional<command> command_of(std::string_view word) {
    for (const command_name& c : commands) {
        if (word == c.word) return c.what;
    }
    return std::nullopt;
}

const char* word_of(command what) {
    for (const command_name& c : commands) {
        if (c.what == what) return c.word;
    }
    return "";
}

bool applies_to(key option, command what) {
    switch (option) {
        case key::name:
            return what == command::customers || what == command::bills;
        case key::customer:
        case key::bill:
            return what == command::bills;
        case key::from:
        case key::to:
            return what == command::bills || what == command::summary;
        case key::decimals:
            return what != command::check;
        default:
            return true;
    }
}

// An option with its value, as it was given.
struct given {
    const option_kind* kind;
    std::string value;
};

// What getopt_long could not take. word is the argument it stopped at;
// a short option is named by its letter, which may stand inside "-xyz".
std::string not_taken(std::string_view word, int code) {
    if (code >= long_format) return std::string(kind_of(code)->typed) + " takes no value";
    if (cli::is_negative_number(word)) {
        return "unknown option " + std::string(word) +
               " (a number that begins with a dash goes right after its option, as in --bill " +
               std::string(word) + ")";
    }
    if (code != 0) return std::string("unknown option -") + static_cast<char>(code);
    return cli::long_option_trouble(word, long_options);
}

std::optional<std::string> read_number(const given& g, std::int32_t& out) {
    std::optional<std::string> complaint = cli::read_number(g.kind->typed, g.value, out);
    // "--bill -- -7": the option took "--" for its value.
    if (complaint && g.value.starts_with('-') && !cli::is_negative_number(g.value)) {
        *complaint += " (a number that begins with a dash goes right after the option, as in " +
                      std::string(g.kind->typed) + " -7)";
    }
    return complaint;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<std::string> read_decimals(const given& g, int& out) {
    std::int32_t number = 0;
    if (auto complaint = read_number(g, number)) return complaint;
    if (number < 0 || number > shown_decimals) {
        return std::string(g.kind->typed) + ": " + g.value + " is out of range (0 to " +
               std::to_string(shown_decimals) + ")";
    }
    out = number;
    return std::nullopt;
}

// A range's ends go to the command it is given to.
bill_range& range_of(invocation& inv) {
    return inv.what == command::summary ? inv.summary.range : inv.bills.range;
}

std::optional<std::string> read_format(const given& g, format& out) {
    std::string lower;
    for (char c : g.value) lower += ascii_lower(c);
    if (lower == "txt") {
        out = format::txt;
    } else if (lower == "csv") {
        out = format::csv;
    } else if (lower == "json") {
        out = format::json;
    } else {
        return std::string(g.kind->typed) + ": " + g.value + " is not txt, csv or json";
    }
    return std::nullopt;
}

// Puts one option's value where it belongs; a complaint if it is no good.
std::optional<std::string> take(const given& g, invocation& inv) {
    std::int32_t number = 0;
    switch (g.kind->what) {
        case key::folder:
            inv.folder = g.value;
            break;
        case key::format:
            return read_format(g, inv.output_format);
        case key::file:
            inv.output_file = g.value;
            break;
        case key::name:
            if (inv.what == command::customers) {
                inv.customers.name_part = g.value;
            } else {
                inv.bills.name_part = g.value;
            }
            break;
        case key::customer:
            if (auto complaint = read_number(g, number)) return complaint;
            inv.bills.customer_number = number;
            break;
        case key::bill:
            if (auto complaint = read_number(g, number)) return complaint;
            inv.bills.bill_number = number;
            break;
        case key::from:
            if (auto complaint = read_number(g, number)) return complaint;
            range_of(inv).first = number;
            break;
        case key::to:
            if (auto complaint = read_number(g, number)) return complaint;
            range_of(inv).last = number;
            break;
        case key::decimals:
            return read_decimals(g, inv.decimals);
        case key::help:
        case key::version:
            break;
    }
    return std::nullopt;
}

// The options and the words of a command line, read through once.
struct reading {
    std::vector<given> options;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
};

std::optional<std::string> read_all(int argc, char** argv, reading& r) {
    optind = 0;  // a fresh scan, also when called more than once
    opterr = 0;  // the messages are ours
    for (;;) {
        // The word getopt_long looks at next, also within "-xyz".
        const int at = optind > 0 ? optind : 1;
        const int code = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (code == -1) break;
        if (code == 1) {
            r.words.emplace_back(optarg);
            continue;
        }
        if (code == ':') return std::string(kind_of(optopt)->typed) + " needs a value";
        const option_kind* kind = kind_of(code);
        if (kind == nullptr) return not_taken(argv[at], optopt);
        r.help = r.help || kind->what == key::help;
        r.version = r.version || kind->what == key::version;
        if (kind->what == key::help || kind->what == key::version) continue;
        // An empty name part keeps every name; nothing else is empty.
        if (*optarg == '\0' && kind->what != key::name)
            return std::string(kind->typed) + " needs a value";
        for (const given& earlier : r.options) {
            if (earlier.kind->what == kind->what)
                return std::string(kind->typed) + " given more than once";
        }
        r.options.push_back({kind, optarg});
    }
    // After "--" every word is a word.
    for (int i = optind; i < argc; ++i) r.words.emplace_back(argv[i]);
    return std::nullopt;
}

std::optional<std::string> check_words(const std::vector<std::string>& words) {
    if (words.empty()) return std::string("no command given: ") + command_list;
    if (!command_of(words[0])) return "unknown command " + words[0] + " (" + command_list + ")";
    if (words.size() == 1) return std::nullopt;
    std::string text = "not expected here:";
    for (std::size_t i = 1; i < words.size(); ++i) text += " " + words[i];
    return text;
}

}  // namespace

parse_outcome parse_command_line(int argc, char** argv, invocation& inv, std::string& answer) {
    reading r;
    if (auto complaint = read_all(argc, argv, r)) {
        answer = *complaint;
        return parse_outcome::misused;
    }
    for (const given& g : r.options) {
        if (g.kind->what == key::folder) inv.folder = g.value;
    }
    if (r.help || r.version) {
        const std::optional<command> what = r.words.empty() ? std::nullopt : command_of(r.words[0]);
        answer = r.help ? help_text(what) : version_text();
        return parse_outcome::answer;
    }
    if (auto complaint = check_words(r.words)) {
        answer = *complaint;
        return parse_outcome::misused;
    }
    inv.what = *command_of(r.words[0]);
    for (const given& g : r.options) {
        if (!applies_to(g.kind->what, inv.what)) {
            answer = std::string(g.kind->typed) + " is not an option of " + word_of(inv.what);
            return parse_outcome::misused;
        }
        if (auto complaint = take(g, inv)) {
            answer = *complaint;
            return parse_outcome::misused;
        }
    }
    if (const bill_range& range = range_of(inv);
        range.first && range.last && *range.first > *range.last) {
        answer = "--from " + std::to_string(*range.first) + " is above --to " +
                 std::to_string(*range.last);
        return parse_outcome::misused;
    }
    return parse_outcome::run;
}

}  // namespace report
