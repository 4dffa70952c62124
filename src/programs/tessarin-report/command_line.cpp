/*
 * Turns the arguments into an invocation, or into a text to print with the outcome that says how
 * to treat it. The shared reader splits them into options and words; parse_command_line then
 * settles the folder, help and version, the command word, and last the options, each checked by
 * applies_to and stored by take. The command must be known before take runs, because --name,
 * --from and --to land in different filters depending on it. The checking helpers return a
 * complaint, or nothing when all is well, and the first complaint ends the parse.
 */
#include "programs/tessarin-report/command_line.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front/program.hpp"
#include "programs/tessarin-report/help_text.hpp"

namespace report {
namespace {

// What an option is, whichever way it was written.
namespace key {
enum : int { folder, format, file, help, version, name, customer, bill, from, to, decimals };
}

constexpr front::option_entry options[] = {
    {.key = key::folder, .letter = 'C', .takes_value = true},
    {.key = key::format, .letter = 'O', .word = "output-format", .takes_value = true},
    {.key = key::file, .letter = 'o', .word = "output-file", .takes_value = true},
    {.key = key::help, .letter = 'h', .word = "help"},
    {.key = key::version, .word = "version"},
    // An empty name part keeps every name; nothing else is empty.
    {.key = key::name, .word = "name", .takes_value = true, .may_be_empty = true},
    {.key = key::customer, .word = "customer", .takes_value = true},
    {.key = key::bill, .word = "bill", .takes_value = true},
    {.key = key::from, .word = "from", .takes_value = true},
    {.key = key::to, .word = "to", .takes_value = true},
    {.key = key::decimals, .word = "decimals", .takes_value = true},
};

struct command_name {
    const char* word;
    command what;
};

// command_of and word_of both read this table, so a word and its command are paired in one place.
// The text in command_list is separate and has to be changed along with it.
constexpr command_name commands[] = {
    {"customers", command::customers},
    {"bills", command::bills},
    {"summary", command::summary},
    {"check", command::check},
};

constexpr const char* command_list = "customers, bills, summary or check";

// The match is exact: "bill" and "Bills" name no command.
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

// Says whether a command accepts an option. Options without a case, such as -C and -O, go with
// every command, so a new option that suits only some commands needs a case here; otherwise it
// would be accepted and have no effect on the rest.
bool applies_to(int option, command what) {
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

std::optional<std::string> read_number(const front::given_option& g, std::int32_t& out) {
    // The hint below is only added to a complaint already made, so a value that front::read_number
    // accepts never gets it.
    std::optional<std::string> complaint = front::read_number(g.typed, g.value, out);
    // "--bill -- -7": the option took "--" for its value.
    if (complaint && g.value.starts_with('-') && !front::is_negative_number(g.value)) {
        *complaint += " (a number that begins with a dash goes right after the option, as in " +
                      g.typed + " -7)";
    }
    return complaint;
}

// out is set only after the range check, so a refused value leaves the default in place. With
// shown_decimals at 6, as the help text gives it, 0 and 6 pass while -1 and 7 are refused.
std::optional<std::string> read_decimals(const front::given_option& g, int& out) {
    std::int32_t number = 0;
    if (auto complaint = read_number(g, number)) return complaint;
    if (number < 0 || number > shown_decimals) {
        return g.typed + ": " + g.value + " is out of range (0 to " +
               std::to_string(shown_decimals) + ")";
    }
    out = number;
    return std::nullopt;
}

// A range's ends go to the command it is given to.
bill_range& range_of(invocation& inv) {
    // Every command but summary gets the range of the bills. For customers and check that is
    // harmless: applies_to refuses --from and --to for them, so nothing is stored there.
    return inv.what == command::summary ? inv.summary.range : inv.bills.range;
}

std::optional<std::string> read_format(const front::given_option& g, format& out) {
    const std::optional<format> named = format_named(g.value);
    if (!named) return g.typed + ": " + g.value + " is not " + format_names;
    out = *named;
    return std::nullopt;
}

// Puts one option's value where it belongs; a complaint if it is no good.
std::optional<std::string> take(const front::given_option& g, invocation& inv) {
    std::int32_t number = 0;
    switch (g.entry->key) {
        case key::folder:
            inv.folder = g.value;
            break;
        case key::format:
            return read_format(g, inv.output_format);
        case key::file:
            inv.output_file = g.value;
            break;
        case key::name:
            // applies_to lets --name through for customers and bills only, so the other branch
            // means bills.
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
        // help and version need nothing here: parse_command_line answers them before it comes to
        // the options.
        default:
            break;
    }
    return std::nullopt;
}

// Accepts exactly one word, which must be a command. The command is checked before the count, so
// "bill 7" is complained of as an unknown command, and "bills 7" for the extra word at index 1.
std::optional<std::string> check_words(const std::vector<std::string>& words) {
    if (words.empty()) return front::no_command(command_list);
    if (!command_of(words[0])) return front::unknown_command(words[0], command_list);
    if (words.size() == 1) return std::nullopt;
    return front::not_expected(words, 1);
}

}  // namespace

front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer) {
    front::command_words r;
    if (auto complaint = front::read_command_line(argc, argv, options, r,
                                                  "right after its option, as in --bill")) {
        answer = *complaint;
        return front::parse_outcome::misused;
    }
    // Stored ahead of the returns below, since main checks its streams against inv.folder before
    // it prints an answer or a complaint.
    if (const front::given_option* f = r.find(key::folder)) inv.folder = f->value;
    if (r.has(key::help) || r.has(key::version)) {
        // A missing or unknown command word leaves what empty, and help_text then gives the whole
        // program's help; "bills --help" gives that of bills. Words after the first are not looked
        // at here.
        const std::optional<command> what = r.words.empty() ? std::nullopt : command_of(r.words[0]);
        answer = r.has(key::help) ? help_text(what) : front::version_text();
        return front::parse_outcome::answer;
    }
    if (auto complaint = check_words(r.words)) {
        answer = *complaint;
        return front::parse_outcome::misused;
    }
    // check_words has just made sure that this word names a command, so the optional holds a
    // value.
    inv.what = *command_of(r.words[0]);
    for (const front::given_option& g : r.options) {
        // Has to come before take, which relies on it when it chooses a filter by the command.
        if (!applies_to(g.entry->key, inv.what)) {
            answer = g.typed + " is not an option of " + word_of(inv.what);
            return front::parse_outcome::misused;
        }
        if (auto complaint = take(g, inv)) {
            answer = *complaint;
            return front::parse_outcome::misused;
        }
    }
    // Compared only after the loop, because --to may be given before --from. Equal ends are
    // allowed: --from 5 --to 5 passes, --from 6 --to 5 is refused. With one end missing there is
    // nothing to compare.
    if (const bill_range& range = range_of(inv);
        range.first && range.last && *range.first > *range.last) {
        answer = "--from " + std::to_string(*range.first) + " is above --to " +
                 std::to_string(*range.last);
        return front::parse_outcome::misused;
    }
    return front::parse_outcome::run;
}

}  // namespace report
