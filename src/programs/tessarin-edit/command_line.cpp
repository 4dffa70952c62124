/*
 * Turns the words of the command line into a checked request, together with shell text that can
 * repeat it. The general reader splits options from words first; then the command table decides
 * how many operands are needed and which reader takes the last one. The first complaint ends the
 * work and becomes the answer, and the shell text is built only from a request that passed every
 * check, because it relies on the operand counts those checks establish.
 */
#include "programs/tessarin-edit/command_line.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "console/input.hpp"
#include "console/name_cut.hpp"
#include "front/program.hpp"
#include "front/shell_quoting.hpp"
#include "storage/coding.hpp"

namespace edit {
namespace {

namespace key {
// A plain enum in a namespace of its own: the names need key:: in front, yet convert to int
// without a cast.
enum : int { folder, dry_run, bills, help, version };
}

// One table serves all four commands, so --bills is read with any of them and read_words refuses
// it where it does not belong.
constexpr front::option_entry options[] = {
    {.key = key::folder, .letter = 'C', .takes_value = true},
    {.key = key::dry_run, .letter = 'n', .word = "dry-run"},
    {.key = key::bills, .word = "bills"},
    {.key = key::help, .letter = 'h', .word = "help"},
    {.key = key::version, .word = "version"},
};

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

struct command_name {
    const char* word;
    action what;
    // N is counted too: 2 for rename N NAME, 1 for remove N.
    std::size_t words;  // after the command
};

constexpr command_name commands[] = {
    {"rename", action::rename, 2},
    {"reprice", action::reprice, 2},
    {"remove", action::remove, 1},
    {"restore", action::restore, 1},
};

constexpr const char* command_list = "rename, reprice, remove or restore";

// Only the exact word matches, with no shortened forms. The pointer leads into the constant table,
// so it stays valid; null means an unknown command.
const command_name* command_of(std::string_view word) {
    for (const command_name& c : commands) {
        if (word == c.word) return &c;
    }
    return nullptr;
}

// The name as the dialogue would store it: one line, kept to 19 bytes at a
// whole character.
std::optional<std::string> read_name(const std::string& text, storage::name_field& out) {
    // Looked for in the whole text, before the cut: a newline past the bytes that are kept is
    // refused too, while a name that is merely too long is shortened without complaint.
    if (text.find('\n') != std::string::npos) return std::string("NAME: a name is one line");
    const std::size_t kept = console::cut_length(text, storage::max_name_length);
    out = storage::make_name(std::string_view(text).substr(0, kept));
    return std::nullopt;
}

std::optional<std::string> read_price(const std::string& text, float& out) {
    const std::optional<float> price = console::decimal_real(text);
    // A missing price has two causes. Text that is_decimal accepts but that gave no value is
    // reported as out of range; the rest falls through to the next complaint. out is written only
    // on success.
    if (!price && console::is_decimal(text)) {
        return "PRICE: " + text + " is out of range (-3.4028235e38 to 3.4028235e38)";
    }
    if (!price) return "PRICE: " + text + " is not a decimal number";
    out = *price;
    return std::nullopt;
}

// Checks run from left to right: command, N, missing operand, surplus word, then --bills, and the
// value last. Null means q is complete; after a complaint q may be partly filled and must not be
// used.
std::optional<std::string> read_words(const front::command_words& r, request& q) {
    const std::vector<std::string>& words = r.words;
    if (words.empty()) return front::no_command(command_list);
    const command_name* c = command_of(words[0]);
    if (c == nullptr) return front::unknown_command(words[0], command_list);
    q.what = c->what;
    if (words.size() == 1) return std::string(c->word) + " needs a customer number N";
    if (auto complaint = front::read_number("N", words[1], q.customer)) return complaint;
    // words counts the command itself. "rename 5" has size 2 while rename takes 2 operands, so the
    // NAME is missing; "remove 5" also has size 2 but is complete.
    if (words.size() == 2 && c->words == 2) {
        return std::string(c->word) +
               (c->what == action::rename ? " needs a NAME" : " needs a PRICE");
    }
    // The 1 stands for the command: "remove 5 6" has 3 words where 2 are allowed, so it is
    // refused.
    if (words.size() > c->words + 1) return front::not_expected(words, c->words + 1);
    if (r.has(key::bills) && c->what != action::reprice) {
        return std::string("--bills is not an option of ") + c->word;
    }
    q.bills = r.has(key::bills);
    q.dry_run = r.has(key::dry_run);
    // words[2] exists here: both commands take 2 operands, and the two size checks above leave
    // exactly 3 words.
    if (c->what == action::rename) return read_name(words[2], q.name);
    if (c->what == action::reprice) return read_price(words[2], q.price);
    return std::nullopt;
}

// Words quoted for a POSIX shell where they need it.
std::string shell_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        text += front::shell_word(word);
    }
    return text;
}

// The start shared by both shell texts. The words are left unquoted, since shell_words quotes them
// once at the end; quoting here as well would quote them twice.
std::vector<std::string> program_words(const front::command_words& r) {
    std::vector<std::string> words = {"tessarin-edit"};
    if (const front::given_option* f = r.find(key::folder))
        words.insert(words.end(), {"-C", f->value});
    return words;
}

// The correction as typed again: the name as it is stored, after "--" when
// a word could pass for an option (a name, a number below 0).
std::string again_text(const front::command_words& r, const request& q) {
    std::vector<std::string> words = program_words(r);
    words.push_back(r.words[0]);
    // Must come before any "--", after which it would be read as an operand. --dry-run is not
    // carried over, so the repeated command makes the change.
    if (q.bills) words.push_back("--bills");
    std::vector<std::string> operands(r.words.begin() + 1, r.words.end());
    // For rename the last operand is NAME, already cut by read_name, so the text shows what is
    // stored and not what was typed.
    if (q.what == action::rename) operands.back() = storage::name_text(q.name);
    const auto dash = std::find_if(operands.begin(), operands.end(),
                                   [](const std::string& w) { return w.starts_with('-'); });
    // A single "--" ahead of all operands covers every one of them: reprice 5 -2 becomes
    // "tessarin-edit reprice -- 5 -2".
    if (dash != operands.end()) words.push_back("--");
    words.insert(words.end(), operands.begin(), operands.end());
    return shell_words(words);
}

}  // namespace

front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer) {
    front::command_words r;
    std::optional<std::string> complaint =
        front::read_command_line(argc, argv, options, r, "after --, as in --");
    // Filled in for every outcome, so that where its text goes can be checked.
    if (const front::given_option* f = r.find(key::folder)) inv.folder = f->value;
    if (complaint) {
        answer = *complaint;
        return front::parse_outcome::misused;
    }
    // Answered before the words are checked, so --help works without a command or beside a wrong
    // one. With both options given, help wins.
    if (r.has(key::help) || r.has(key::version)) {
        answer = r.has(key::help) ? help_text : front::version_text();
        return front::parse_outcome::answer;
    }
    if (auto wrong = read_words(r, inv.what)) {
        answer = *wrong;
        return front::parse_outcome::misused;
    }
    // Safe only after read_words has succeeded: again_text takes the first word and, for rename,
    // the last operand without checking that they exist.
    inv.again = again_text(r, inv.what);
    inv.program = shell_words(program_words(r));
    return front::parse_outcome::run;
}

}  // namespace edit
