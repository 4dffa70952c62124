#include "programs/tessarin-edit/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/command_options.hpp"
#include "console/input.hpp"
#include "console/name_cut.hpp"
#include "storage/coding.hpp"

namespace edit {
namespace {

enum long_code : int { long_dry_run = 1000, long_bills, long_help, long_version };

constexpr struct option long_options[] = {
    {"dry-run", no_argument, nullptr, long_dry_run},
    {"bills", no_argument, nullptr, long_bills},
    {"help", no_argument, nullptr, long_help},
    {"version", no_argument, nullptr, long_version},
    {nullptr, 0, nullptr, 0},
};

// "-" first: words that are no option come back in their place (code 1);
// ":" next: a missing value is told apart.
constexpr const char* short_options = "-:C:nh";

constexpr const char* help_text =
    "Usage: tessarin-edit [-C DIR] [-n] rename N NAME\n"
    "       tessarin-edit [-C DIR] [-n] reprice N PRICE [--bills]\n"
    "       tessarin-edit [-C DIR] [-n] remove N\n"
    "       tessarin-edit [-C DIR] [-n] restore N\n"
    "Corrects customer N of the register in DIR (the current folder by default):\n"
    "  rename N NAME      the name, on the customer and on all of its bills\n"
    "  reprice N PRICE    the price of each unit for bills made from now on\n"
    "    --bills          ... and on the customer's existing bills too\n"
    "  remove N           a customer with no bill (its number is never reused)\n"
    "  restore N          a customer lost from cust.txt whom bills still name, back\n"
    "                     under its number with the name and price of its last bill\n"
    "Options:\n"
    "  -C DIR             the register's folder\n"
    "  -n, --dry-run      say what would change, and change nothing\n"
    "  -h, --help         this text\n"
    "      --version      the version\n"
    "A name is kept to 19 bytes; a price is a decimal number. A word that begins\n"
    "with a dash (a name, a number below 0) goes after --: rename -- -5 NAME.\n"
    "Exit status: 0 done, 1 refused or failed (said on standard error), 2 a wrong\n"
    "command line.\n"
    "See tessarin-edit(1).\n";

constexpr const char* version_text = "tessarin-edit (Tessarin) " TESSARIN_VERSION "\n";

struct command_name {
    const char* word;
    action what;
    std::size_t words;  // after the command
};

constexpr command_name commands[] = {
    {"rename", action::rename, 2},
    {"reprice", action::reprice, 2},
    {"remove", action::remove, 1},
    {"restore", action::restore, 1},
};

constexpr const char* command_list = "rename, reprice, remove or restore";

const command_name* command_of(std::string_view word) {
    for (const command_name& c : commands) {
        if (word == c.word) return &c;
    }
    return nullptr;
}

struct reading {
    std::vector<std::string> words;
    std::optional<std::string> folder;
    bool dry_run = false;
    bool bills = false;
    bool help = false;
    bool version = false;
};

const char* long_name(int code) {
    for (const struct option& o : long_options) {
        if (o.val == code) return o.name;
    }
    return "";
}

// What getopt_long could not take; word is the argument it stopped at.
std::string not_taken(std::string_view word, int code) {
    if (code >= long_dry_run) return std::string("--") + long_name(code) + " takes no value";
    if (cli::is_negative_number(word)) {
        return "unknown option " + std::string(word) +
               " (a number that begins with a dash goes after --, as in -- " + std::string(word) +
               ")";
    }
    if (code != 0) return std::string("unknown option -") + static_cast<char>(code);
    return cli::long_option_trouble(word, long_options);
}

std::optional<std::string> take_option(int code, reading& r) {
    switch (code) {
        case 'C':
            if (r.folder) return std::string("-C given more than once");
            if (*optarg == '\0') return std::string("-C needs a value");
            r.folder = optarg;
            return std::nullopt;
        case 'n':
        case long_dry_run:
            r.dry_run = true;
            return std::nullopt;
        case long_bills:
            r.bills = true;
            return std::nullopt;
        case 'h':
        case long_help:
            r.help = true;
            return std::nullopt;
        case long_version:
            r.version = true;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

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
        } else if (code == ':') {
            return std::string("-") + static_cast<char>(optopt) + " needs a value";
        } else if (code == '?') {
            return not_taken(argv[at], optopt);
        } else if (auto complaint = take_option(code, r)) {
            return complaint;
        }
    }
    // After "--" every word is a word: a name may begin with "-".
    for (int i = optind; i < argc; ++i) r.words.emplace_back(argv[i]);
    return std::nullopt;
}

// The name as the dialogue would store it: one line, kept to 19 bytes at a
// whole character.
std::optional<std::string> read_name(const std::string& text, storage::name_field& out) {
    if (text.find('\n') != std::string::npos) return std::string("NAME: a name is one line");
    const std::size_t kept = console::cut_length(text, storage::max_name_length);
    out = storage::make_name(std::string_view(text).substr(0, kept));
    return std::nullopt;
}

std::optional<std::string> read_price(const std::string& text, float& out) {
    const std::optional<float> price = console::decimal_real(text);
    if (!price && console::is_decimal(text)) {
        return "PRICE: " + text + " is out of range (-3.4028235e38 to 3.4028235e38)";
    }
    if (!price) return "PRICE: " + text + " is not a decimal number";
    out = *price;
    return std::nullopt;
}

std::optional<std::string> read_words(const reading& r, request& q) {
    if (r.words.empty()) return std::string("no command given: ") + command_list;
    const command_name* c = command_of(r.words[0]);
    if (c == nullptr) return "unknown command " + r.words[0] + " (" + command_list + ")";
    q.what = c->what;
    if (r.words.size() == 1) return std::string(c->word) + " needs a customer number N";
    if (auto complaint = cli::read_number("N", r.words[1], q.customer)) return complaint;
    if (r.words.size() == 2 && c->words == 2) {
        return std::string(c->word) +
               (c->what == action::rename ? " needs a NAME" : " needs a PRICE");
    }
    if (r.words.size() > c->words + 1) {
        std::string text = "not expected here:";
        for (std::size_t i = c->words + 1; i < r.words.size(); ++i) text += " " + r.words[i];
        return text;
    }
    if (r.bills && c->what != action::reprice) {
        return std::string("--bills is not an option of ") + c->word;
    }
    q.bills = r.bills;
    q.dry_run = r.dry_run;
    if (c->what == action::rename) return read_name(r.words[2], q.name);
    if (c->what == action::reprice) return read_price(r.words[2], q.price);
    return std::nullopt;
}

bool plain_shell_word(std::string_view word) {
    if (word.empty()) return false;
    for (char ch : word) {
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                          (ch >= '0' && ch <= '9') ||
                          std::string_view("-_./=+,:").find(ch) != std::string_view::npos;
        if (!safe) return false;
    }
    return true;
}

// Words quoted for a POSIX shell where they need it.
std::string shell_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        if (plain_shell_word(word)) {
            text += word;
            continue;
        }
        text += '\'';
        for (char ch : word) text += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        text += '\'';
    }
    return text;
}

// The correction as typed again: the name as it is stored, after "--" when
// a word could pass for an option (a name, a number below 0).
std::string again_text(const reading& r, const request& q) {
    std::vector<std::string> words = {"tessarin-edit"};
    if (r.folder) words.insert(words.end(), {"-C", *r.folder});
    words.push_back(r.words[0]);
    if (q.bills) words.push_back("--bills");
    std::vector<std::string> operands(r.words.begin() + 1, r.words.end());
    if (q.what == action::rename) operands.back() = storage::name_text(q.name);
    const auto dash = std::find_if(operands.begin(), operands.end(),
                                   [](const std::string& w) { return w.starts_with('-'); });
    if (dash != operands.end()) words.push_back("--");
    words.insert(words.end(), operands.begin(), operands.end());
    return shell_words(words);
}

// The listing of the customer's bills in the same register.
std::string list_bills_text(const reading& r, const request& q) {
    std::vector<std::string> words = {"tessarin-report"};
    if (r.folder) words.insert(words.end(), {"-C", *r.folder});
    words.insert(words.end(), {"bills", "--customer", std::to_string(q.customer)});
    return shell_words(words);
}

}  // namespace

parse_outcome parse_command_line(int argc, char** argv, invocation& inv, std::string& answer) {
    reading r;
    if (auto complaint = read_all(argc, argv, r)) {
        answer = *complaint;
        return parse_outcome::misused;
    }
    if (r.help || r.version) {
        answer = r.help ? help_text : version_text;
        return parse_outcome::answer;
    }
    if (auto complaint = read_words(r, inv.what)) {
        answer = *complaint;
        return parse_outcome::misused;
    }
    inv.folder = r.folder.value_or("");
    inv.again = again_text(r, inv.what);
    inv.list_bills = list_bills_text(r, inv.what);
    return parse_outcome::run;
}

}  // namespace edit
