/*
 * Turns the command line into an invocation: which kind of sheet, which file, and how to import
 * and list it. Options and words are separated by the general reader, then judged in a fixed
 * order: its own complaint, help or version, the output format, and the command with its FILE. The
 * first of these that applies settles the outcome, and only a line that passes them all gives run.
 */
#include "programs/tessarin-import/command_line.hpp"

#include <string_view>

#include "front/program.hpp"

namespace import {
namespace {

namespace key {
// These values tie the table below to the has and find calls; a new option needs an entry in both
// the enum and the table.
enum : int { folder, dry_run, format, again, new_register, help, version };
}

constexpr front::option_entry options[] = {
    {.key = key::folder, .letter = 'C', .takes_value = true},
    {.key = key::dry_run, .letter = 'n', .word = "dry-run"},
    {.key = key::format, .letter = 'O', .word = "output-format", .takes_value = true},
    {.key = key::again, .word = "again"},
    {.key = key::new_register, .word = "new"},
    {.key = key::help, .letter = 'h', .word = "help"},
    {.key = key::version, .word = "version"},
};

constexpr const char* help_text =
    "Usage: tessarin-import [-C DIR] [-n] [-O FORMAT] [--again] [--new] customers FILE\n"
    "       tessarin-import [-C DIR] [-n] [-O FORMAT] [--again] [--new] bills FILE\n"
    "Makes a record for each row of FILE, a CSV sheet, in the register in DIR\n"
    "(the current folder by default): all rows or none.\n"
    "  customers FILE     a customer for each row: columns name and price\n"
    "  bills FILE         a bill for each row: columns customer and units\n"
    "                     (the units consumed in the month, not the meter's reading)\n"
    "A sheet with a number (customers) or bill (bills) column is a restore from\n"
    "tessarin-report's CSV exports: each row keeps its number.\n"
    "Options:\n"
    "  -C DIR             the register's folder\n"
    "  -n, --dry-run      list what would be made, and make nothing\n"
    "  -O, --output-format FORMAT\n"
    "                     txt (the default), csv or json: how what is made is listed\n"
    "      --again        make the rows even if the register already holds them,\n"
    "                     one after another in the same order\n"
    "      --new          the folder holds no register yet\n"
    "  -h, --help         this text\n"
    "      --version      the version\n"
    "FILE - is standard input.\n"
    "Exit status: 0 done, 1 refused or failed (said on standard error), 2 a wrong\n"
    "command line.\n"
    "See tessarin-import(1).\n";

constexpr const char* command_list = "customers or bills";

// Null means the words were good. The kind is set before FILE is checked, so after a complaint inv
// may be half filled; the flags are copied only once both words have passed.
std::optional<std::string> read_words(const front::command_words& r, invocation& inv) {
    const std::vector<std::string>& words = r.words;
    if (words.empty()) return front::no_command(command_list);
    if (words[0] == "customers") {
        inv.kind = sheet_kind::customers;
    } else if (words[0] == "bills") {
        inv.kind = sheet_kind::bills;
    } else {
        return front::unknown_command(words[0], command_list);
    }
    if (words.size() == 1) return words[0] + " needs a FILE (- for standard input)";
    // The 2 counts the command and one FILE: "bills a.csv b.csv" has 3 words and is refused, so
    // each run takes a single sheet.
    if (words.size() > 2) return front::not_expected(words, 2);
    // A quoted empty argument still counts as a word, so the size checks let it through and it has
    // to be caught here.
    if (words[1].empty()) return std::string("FILE: an empty name");
    inv.sheet = words[1];
    inv.dry_run = r.has(key::dry_run);
    inv.again = r.has(key::again);
    inv.new_register = r.has(key::new_register);
    return std::nullopt;
}

}  // namespace

front::parse_outcome parse_command_line(int argc, char** argv, invocation& inv,
                                        std::string& answer) {
    front::command_words r;
    std::optional<std::string> complaint = front::read_command_line(argc, argv, options, r);
    // Filled in for every outcome, so that where its text goes can be checked.
    if (const front::given_option* f = r.find(key::folder)) inv.folder = f->value;
    if (complaint) {
        answer = *complaint;
        return front::parse_outcome::misused;
    }
    // Comes before the format and the words, so -h is answered even beside a bad -O value or
    // without a command. Help wins over version.
    if (r.has(key::help) || r.has(key::version)) {
        answer = r.has(key::help) ? help_text : front::version_text();
        return front::parse_outcome::answer;
    }
    // Without -O this is skipped and the txt that invocation starts with stays. A bad format is
    // reported ahead of a missing command or FILE.
    if (const front::given_option* f = r.find(key::format)) {
        const std::optional<report::format> named = report::format_named(f->value);
        if (!named) {
            // The complaint repeats the option and the refused value, then lists the names that
            // are accepted; inv.output is left as it was.
            answer = f->typed + ": " + f->value + " is not " + report::format_names;
            return front::parse_outcome::misused;
        }
        inv.output = *named;
    }
    // Last, so whatever the words are, an earlier complaint about the options is the one that is
    // told.
    if (auto wrong = read_words(r, inv)) {
        answer = *wrong;
        return front::parse_outcome::misused;
    }
    return front::parse_outcome::run;
}

}  // namespace import
