/*
 * Builds the text of the commands given as advice, each between backticks; nothing is run here.
 * File and customer names are quoted for the shell or replaced by a placeholder, while
 * words.folder and words.edit go in as they stand and must come ready for a shell.
 */
#include "report/check/remedies.hpp"

#include "console/screen_name.hpp"
#include "console/utf8.hpp"
#include "report/check/quoting.hpp"

namespace report {
namespace {

// The scan goes on after the inserted text, so a "%F" inside by is not replaced again. A lone "%"
// at the end is copied.
std::string replaced(std::string_view script, std::string_view by) {
    std::string out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script.substr(i, 2) == "%F") {
            out += by;
            ++i;
        } else {
            out += script[i];
        }
    }
    return out;
}

// Refusing an empty name also lets rename_command call name.front() on what passes.
bool typable(std::string_view name) {
    if (name.empty() || console::has_screen_controls(name)) return false;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t skip = 0;
        const std::size_t length = console::utf8_character(name, i, &skip);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string under_lock(const advice& words, std::string_view script, std::string_view file) {
    std::string command = "`flock " + words.folder + " sh -c '";
    if (is_plain_word(file)) {
        command += replaced(script, file);
        command += "'`";
    } else {
        // The script sees the name only as "$1"; the extra sh before it fills $0.
        command += replaced(script, "\"$1\"");
        command += "' sh " + shell_word(file) + "`";
    }
    return command;
}

std::string rename_command(const advice& words, std::int32_t number, std::string_view name) {
    const bool as_typed = typable(name);
    // From the first word that begins with a dash on, words go after "--".
    std::string command = "`" + words.edit + " rename ";
    // At most one "--" is written, since the later test needs number >= 0: -3 gives "rename -- -3
    // ...", while 5 with the name -x gives "rename 5 -- ...".
    if (number < 0) command += "-- ";
    command += std::to_string(number) + " ";
    if (number >= 0 && as_typed && name.front() == '-') command += "-- ";
    return command + (as_typed ? shell_word(name) : std::string("NAME")) + "`";
}

std::string remove_command(const advice& words, std::int32_t number) {
    const char* end_of_options = number < 0 ? "-- " : "";
    return "`" + words.edit + " remove " + end_of_options + std::to_string(number) + "`";
}

std::string restore_command(const advice& words, std::int32_t number) {
    return "`" + words.edit + " restore " + std::to_string(number) + "`";
}

}  // namespace report
