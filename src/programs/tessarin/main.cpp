// Tessarin: the login, then the main menu until the operator leaves, in the
// register's folder the settings name or else the working folder. Every
// way out ends with status 0, but these, with status 1: off a terminal, a
// script out of step (an answer refused, questions skipped, an invalid
// choice: its later lines no longer fit the questions) and a refused login
// or settings error (a register's folder refused among them), so that a
// caller is not told all went well; an action cut short by the input's
// end; a screen that cannot be written (nobody saw what was done); and
// with status 2, at once, standard output or standard error on a file of
// the register, in the working folder or in the one the settings name.
// Only --help and --version are answered; any other argument is ignored.
#include <string.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/input.hpp"
#include "console/output.hpp"
#include "console/terminal.hpp"
#include "front/program.hpp"
#include "login/password.hpp"
#include "login/register_folder.hpp"
#include "login/settings.hpp"
#include "operations/operations.hpp"
#include "storage/register_output.hpp"

namespace {

struct menu_entry {
    std::int32_t choice;
    void (*run)();
};

constexpr menu_entry menu[] = {
    {1, operations::add_customer},
    {2, operations::generate_bill},
    {3, operations::display_bill},
    {4, operations::delete_bill},
};
constexpr std::int32_t exit_choice = 5;

constexpr const char* menu_texts[] = {
    "\n **************************************  ",
    "\n      Tessarin",
    "\n **************************************  ",
    "\n  MAIN MENU  ",
    "\n  1. Add new customer  ",
    "\n  2. Bill Generation  ",
    "\n  3. Display bill  ",
    "\n  4. Delete bill  ",
    "\n  5. EXIT ",
    "\n Enter your choice    ",
};

// One word of at most 19 characters is all a login ever needs; a longer
// one is read whole and then cannot match. Nor can one holding a NUL byte:
// the password check would see only the part before it.
struct login_word {
    char text[login::max_word_length + 1] = {};
    std::size_t length = 0;
    ~login_word() { explicit_bzero(text, sizeof text); }
    bool usable() const {
        return length <= login::max_word_length && std::memchr(text, '\0', length) == nullptr;
    }
    bool equals(const std::string& s) const {
        return usable() && length == s.size() && std::memcmp(text, s.data(), length) == 0;
    }
};

enum class login_end { welcome, refused, input_ended };

login_end log_in(const login::settings& accepted) {
    auto& in = console::in();
    auto& out = console::out();
    login_word username;
    login_word password;
    out.write("please enter the username:");
    if (in.read_word(username.text, username.length) != console::read_result::ok) {
        return login_end::input_ended;
    }
    out.write("please enter the password: ");
    console::read_result got;
    {
        console::echo_off hide_password;
        got = in.read_word(password.text, password.length);
    }
    in.wipe_consumed();
    if (got != console::read_result::ok) return login_end::input_ended;
    if (!username.equals(accepted.user)) {
        out.write("\n username is invalid");
        return login_end::refused;
    }
    bool matches =
        password.usable() && login::password_matches(password.text, accepted.password_hash);
    if (!matches) {
        out.write("\n invalid password");
        return login_end::refused;
    }
    out.write("\nwelcome _____login successfull");
    return login_end::welcome;
}

const menu_entry* find_entry(std::int32_t choice) {
    for (const menu_entry& e : menu) {
        if (e.choice == choice) return &e;
    }
    return nullptr;
}

void run_menu() {
    auto& in = console::in();
    auto& out = console::out();
    std::int32_t choice = 1;
    while (choice != exit_choice) {
        for (const char* text : menu_texts) out.write(text);
        console::read_result got = in.read_number(choice);
        if (got == console::read_result::ended) return;
        if (got == console::read_result::ok && choice == exit_choice) return;
        const menu_entry* entry = got == console::read_result::ok ? find_entry(choice) : nullptr;
        if (entry == nullptr) {
            out.write("\n\n  Invalid Choice...!");
            out.write("\n\n Press any key to continue..");
            // Off a terminal the script is out of step: "22" meant for 2
            // would register a customer named by the next line.
            if (!in.is_terminal()) {
                in.stop();
                return;
            }
            console::wait_for_key(in);
            continue;
        }
        entry->run();
        if (in.stopped()) return;
    }
}

constexpr const char* help_text =
    "Usage: tessarin [--help | --version]\n"
    "The register of electricity customers and bills in the current folder,\n"
    "or in the one the login settings name in a folder line:\n"
    "after the login, a menu adds customers and makes, shows and deletes bills.\n"
    "The other programs of Tessarin, each with its --help and manual page:\n"
    "  tessarin-passwd   makes the login settings\n"
    "  tessarin-report   lists, exports and checks the register\n"
    "  tessarin-edit     corrects, removes or restores a customer\n"
    "  tessarin-import   makes customers or bills from the rows of a sheet\n"
    "See tessarin(1).\n";

// The text --help or --version asks for, if any argument does.
std::optional<std::string> answer_to(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help") return help_text;
        if (word == "--version") return front::version_text();
    }
    return std::nullopt;
}

// Whether standard output or standard error is a file of the register in
// folder ("": the working one), or of any register by its name: said, if so.
bool screen_onto_register(const std::string& folder) {
    return storage::refuse_streams_onto_register(front::program_name(),
                                                 {.folder = folder, .names_anywhere = true},
                                                 storage::refusal_fallback::standard_output);
}

int run(int argc, char** argv) {
    // The working folder is the register's; its screen text must not become records.
    if (screen_onto_register("")) return front::exit_usage;
    if (const std::optional<std::string> text = answer_to(argc, argv)) {
        console::out().write(*text);
        console::out().flush();
        return console::tell_of_lost_screen() ? front::exit_failed : front::exit_done;
    }
    auto settings = login::load_settings(login::settings_in_force());
    // A register's folder that cannot be entered or trusted is one more
    // reason the settings cannot be used.
    if (settings.ok()) settings.error = login::enter_register_folder(settings.value);
    // So is the folder they name, once entered.
    if (settings.ok() && !settings.value.folder.empty() &&
        screen_onto_register(settings.value.folder)) {
        return front::exit_usage;
    }
    bool refused = !settings.ok();
    if (refused) {
        console::out().write(settings.error.text);
    } else {
        login_end login = log_in(settings.value);
        refused = login == login_end::refused;
        if (login == login_end::welcome) run_menu();
    }
    console::out().end_open_line();
    console::out().flush();
    if (console::tell_of_lost_screen()) return front::exit_failed;
    // At a terminal the operator has read the refusal; a script's caller
    // has only the status.
    if (refused && !console::in().is_terminal()) return front::exit_failed;
    return console::in().stopped() ? front::exit_failed : front::exit_done;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed screen must not kill the program in the middle of a change.
    front::start("tessarin", process::broken_pipe::is_an_error);
    return front::with_memory_said("", [&] { return run(argc, argv); });
}
