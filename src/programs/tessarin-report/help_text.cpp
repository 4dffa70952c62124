/*
 * Builds the help of the whole program or of one command from shared pieces of text. help_text
 * chooses between whole_program and one_command; the latter takes the usage, description and own
 * options from help_of, adds the shared option blocks that fit the command, and closes with
 * common_options. The blocks chosen here have to agree with applies_to in command_line.cpp, which
 * decides what a command really accepts.
 */
#include "programs/tessarin-report/help_text.hpp"

namespace report {
namespace {

constexpr const char* program_name = "tessarin-report";

constexpr const char* common_options =
    "  -C DIR                      the register's folder (default: the current\n"
    "                              folder)\n"
    "  -O, --output-format FORMAT  txt (columns for a person, the default), csv\n"
    "                              (RFC 4180) or json, in any case\n"
    "  -o, --output-file FILE      write to FILE (taken from the folder the\n"
    "                              program started in) instead of standard\n"
    "                              output; never a file of the register\n"
    "  -h, --help                  show this help and exit\n"
    "      --version               show the version and exit\n";

// Reaches customers through help_of but bills through one_command, so that it can follow the range
// options there.
constexpr const char* name_option =
    "      --name TEXT             only names that hold TEXT, letters in any case\n";

constexpr const char* range_options =
    "      --from N                only bills numbered N or above\n"
    "      --to M                  only bills numbered M or below\n";

// The range and the default stand here as digits, so this text must be changed by hand whenever
// shown_decimals changes.
constexpr const char* decimals_option =
    "      --decimals D            prices and totals with D decimals, 0 to 6\n"
    "                              (default 6, as the screen shows them),\n"
    "                              rounded half away from zero from those six\n";

// The members point to string literals, so the struct can be returned and copied without owning
// anything. own_options is an empty string, not null, where a command has none, because
// one_command appends it to a std::string.
struct command_help {
    const char* usage;  // after "Usage: tessarin-report [-C DIR] "
    const char* what;
    const char* own_options;
};

command_help help_of(command what) {
    switch (what) {
        case command::customers:
            // The second usage line begins with seven blanks, the width of "Usage: ", so that it
            // lines up under the program's name.
            return {"customers [--name TEXT]\n       [--decimals D]",
                    "Lists the customers: number, name, price.\n", name_option};
        case command::bills:
            return {
                "bills [--customer N] [--bill N]\n"
                "       [--from N] [--to M] [--name TEXT] [--decimals D]",
                "Lists the bills: bill, customer, name, price, units, total (the price\n"
                "times the units, as the bill display shows it).\n",
                "      --customer N            only the bills of customer N\n"
                "      --bill N                only the bill numbered N\n"};
        case command::summary:
            return {"summary [--from N] [--to M]\n       [--decimals D]",
                    "One row for each customer, those without bills too: customer, name,\n"
                    "bills, units, total (the sum of its bills' totals as each is shown).\n"
                    "With --from or --to, only the customers with bills in that range.\n"
                    "In txt a last line holds the sums of all rows.\n",
                    ""};
        // check gets its text after the switch, so that every path returns a value. Without a
        // default, a compiler can warn when a new command has no case.
        case command::check:
            break;
    }
    return {"check",
            "Reads every file of the register and reports what is wrong, one line\n"
            "each; changes nothing. Status 0 when nothing is wrong, 1 when anything is.\n",
            ""};
}

std::string one_command(command what) {
    const command_help h = help_of(what);
    // The chain must start from a std::string, since two character pointers cannot be added.
    std::string text = std::string("Usage: ") + program_name + " [-C DIR] " + h.usage +
                       " [-O FORMAT] [-o FILE]\n" + h.what + "\nOptions:\n" + h.own_options;
    // For bills the order becomes customer and bill, range, name, decimals, common; for check only
    // the common options remain. customers already has its name option from help_of, so adding it
    // here would show it twice.
    if (what == command::bills || what == command::summary) text += range_options;
    if (what == command::bills) text += name_option;
    if (what != command::check) text += decimals_option;
    return text + common_options;
}

// Describes the commands in its own short lines, not through help_of, so a new command or a
// changed column has to be entered in both places.
std::string whole_program() {
    return std::string("Usage: ") + program_name +
           " [-C DIR] COMMAND [OPTIONS]\n"
           "Lists, exports and checks the customers and bills of a Tessarin register.\n"
           "It only reads the files.\n"
           "\n"
           "Commands:\n"
           "  customers  list the customers: number, name, price\n"
           "  bills      list the bills: bill, customer, name, price, units, total\n"
           "  summary    each customer's bills, units and total, with the sums of all\n"
           "  check      report what is wrong in the files; status 1 if anything is\n"
           "\n"
           "Options, before or after the command:\n" +
           common_options + "\n'" + program_name +
           " COMMAND --help' shows the options of a command.\n";
}

}  // namespace

std::string help_text(std::optional<command> what) {
    return what ? one_command(*what) : whole_program();
}

}  // namespace report
