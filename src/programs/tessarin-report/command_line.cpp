#include "programs/tessarin-report/command_line.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <map>
#include <vector>

#include "report/messages.hpp"

#ifndef TESSARIN_VERSION
#define TESSARIN_VERSION "unknown"
#endif

namespace report {
namespace {

// CLI11's own integer options also take "0x10" and read "010" as eight;
// a clerk typing a customer number means decimal.
const CLI::Validator decimal_number(
    [](std::string& value) -> std::string {
        return parse_number_option(value) ? std::string() : "\"" + value + "\" is not a number";
    },
    "");

const std::map<std::string, format> formats = {
    {"txt", format::txt}, {"csv", format::csv}, {"json", format::json}};

const CLI::Validator format_name(
    [](std::string& value) -> std::string {
        return formats.contains(value) ? std::string()
                                       : "\"" + value + "\" is not txt, csv or json";
    },
    "");

void add_common_options(CLI::App& app, std::string& format_text, invocation& inv) {
    app.add_option("-O,--output-format", format_text,
                   "txt (columns for a person, the default), csv (RFC 4180) or json")
        ->check(format_name)
        ->type_name("FORMAT");
    app.add_option(
           "-o,--output-file", inv.output_file,
           "write to FILE (taken from the folder the program started in) instead of standard "
           "output; never a file of the register")
        ->type_name("FILE");
}

// What the command line held that no option or command takes, in order.
std::string unexpected(const std::vector<std::string>& extras) {
    std::string text = "not expected here:";
    for (const std::string& word : extras) text += " " + word;
    return text;
}

void usage_error(const std::string& what) {
    complain(what);
    complain("try 'tessarin-report --help'");
}

}  // namespace

std::optional<std::int32_t> parse_number_option(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus and no blanks.
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

parse_outcome parse_command_line(int argc, char** argv, invocation& inv) {
    CLI::App app(
        "Lists, exports and checks the customers and bills of a Tessarin register. "
        "It only reads the files.",
        program_name);
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("--version",
                         std::string(program_name) + " (Tessarin " TESSARIN_VERSION ")",
                         "show the version and exit");
    app.require_subcommand(0, 1);
    // Options of the program are also taken after the command; anything
    // else is kept to be named in the message.
    app.fallthrough();
    app.allow_extras();
    app.add_option("-C", inv.folder, "the register's folder (default: the current folder)")
        ->type_name("DIR");
    std::string format_text = "txt";
    add_common_options(app, format_text, inv);

    std::string name;
    CLI::App* customers =
        app.add_subcommand("customers", "list the customers: number, name, price");
    customers->add_option("--name", name, "only names that hold TEXT (ASCII letters without case)")
        ->type_name("TEXT");

    std::string customer_number;
    std::string bill_number;
    CLI::App* bills =
        app.add_subcommand("bills", "list the bills: bill, customer, name, price, units, total");
    bills->add_option("--customer", customer_number, "only the bills of customer N")
        ->check(decimal_number)
        ->type_name("N");
    bills->add_option("--bill", bill_number, "only the bill numbered N")
        ->check(decimal_number)
        ->type_name("N");

    CLI::App* check = app.add_subcommand(
        "check",
        "read every file and report what is wrong, one line each; status 1 if anything is");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        (void)app.exit(e);
        return parse_outcome::done;
    } catch (const CLI::ParseError& e) {
        usage_error(e.what());
        return parse_outcome::misused;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!customers->parsed() && !bills->parsed() && !check->parsed()) {
        usage_error(extras.empty() ? "no command given: customers, bills or check"
                                   : extras[0] + ": no such command (customers, bills or check)");
        return parse_outcome::misused;
    }
    if (!extras.empty()) {
        usage_error(unexpected(extras));
        return parse_outcome::misused;
    }
    inv.output_format = formats.at(format_text);
    if (customers->parsed()) {
        inv.what = command::customers;
        if (customers->count("--name") > 0) inv.customers.name_part = name;
    } else if (bills->parsed()) {
        inv.what = command::bills;
        if (bills->count("--customer") > 0)
            inv.bills.customer_number = parse_number_option(customer_number);
        if (bills->count("--bill") > 0) inv.bills.bill_number = parse_number_option(bill_number);
    } else if (check->parsed()) {
        inv.what = command::check;
    }
    return parse_outcome::run;
}

}  // namespace report
