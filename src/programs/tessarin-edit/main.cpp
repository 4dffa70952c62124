// tessarin-edit: corrects a customer of the register of Tessarin, its name
// or its price, or removes a customer made by mistake; see tessarin-edit(1).
// No login: it works with the caller's own permissions on the files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "edit/customer_edit.hpp"
#include "edit/edit_texts.hpp"
#include "process/start_program.hpp"
#include "programs/tessarin-edit/command_line.hpp"
#include "storage/records.hpp"
#include "storage/write_in_full.hpp"

namespace {

constexpr int exit_done = 0;
constexpr int exit_trouble = 1;
constexpr int exit_usage = 2;

void complain(const std::string& text) {
    // Standard error is the last word: what it cannot take is lost.
    (void)storage::write_to_screen(STDERR_FILENO, "tessarin-edit: " + text + "\n");
}

// Whether text reached standard output; a failure is said (but for a
// reader that has gone, who is past telling).
bool tell(const std::string& text) {
    // Closed when the program started: /dev/null stands in for it.
    const int err = process::closed_at_start(STDOUT_FILENO)
                        ? EBADF
                        : storage::write_to_screen(STDOUT_FILENO, text);
    if (err == 0) return true;
    if (err != EPIPE) complain(std::string("standard output: ") + std::strerror(err));
    return false;
}

// A folder that holds none of the data files is no register: a correction
// there would be a slip of -C or of the working folder.
bool holds_register() {
    for (const storage::register_entry& e : storage::register_table) {
        struct stat st {};
        if (storage::is_data_file(e) && (::lstat(e.name, &st) == 0 || errno != ENOENT)) return true;
    }
    return false;
}

int correct(const edit::invocation& inv) {
    const std::string folder = inv.folder.empty() ? "." : inv.folder;
    if (!inv.folder.empty() && ::chdir(inv.folder.c_str()) != 0) {
        complain(folder + ": cannot open the folder: " + std::strerror(errno));
        return exit_trouble;
    }
    if (!holds_register()) {
        complain(folder + ": no register here (no cust.txt, bill1.txt, cus.txt or bi.txt)");
        return exit_trouble;
    }
    int status = exit_done;
    edit::correct_customer(inv.what, [&](const edit::outcome& o) {
        if (!o.done()) {
            for (const std::string& line :
                 edit::trouble_lines(inv.what, o, {inv.again, inv.list_bills}))
                complain(line);
            status = exit_trouble;
            return;
        }
        if (!tell(edit::change_text(inv.what, o.seen))) status = exit_trouble;
    });
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed screen fails a write, said after the correction is whole.
    process::start_program(process::broken_pipe::is_an_error);
    edit::invocation inv;
    std::string answer;
    switch (edit::parse_command_line(argc, argv, inv, answer)) {
        case edit::parse_outcome::answer:
            return tell(answer) ? exit_done : exit_trouble;
        case edit::parse_outcome::misused:
            complain(answer);
            complain("try 'tessarin-edit --help'");
            return exit_usage;
        case edit::parse_outcome::run:
            break;
    }
    return correct(inv);
}
