// tessarin-edit: corrects a customer of the register of Tessarin, its name
// or its price, or removes a customer made by mistake; see tessarin-edit(1).
// No login: it works with the caller's own permissions on the files.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "edit/customer_edit.hpp"
#include "edit/edit_texts.hpp"
#include "front/command_line.hpp"
#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "programs/tessarin-edit/command_line.hpp"
#include "storage/register_output.hpp"

namespace {

int correct(const edit::invocation& inv) {
    const std::string folder = inv.folder.empty() ? "." : inv.folder;
    if (!inv.folder.empty() && ::chdir(inv.folder.c_str()) != 0) {
        front::complain(folder + ": cannot open the folder: " + std::strerror(errno) + "; " +
                        edit::nothing_changed);
        return front::exit_failed;
    }
    // A folder that holds none of the data files is no register: a
    // correction there would be a slip of -C or of the working folder.
    if (!storage::holds_register(".")) {
        front::complain(folder + ": no register here (no cust.txt, bill1.txt, cus.txt or bi.txt)");
        return front::exit_failed;
    }
    int status = front::exit_done;
    edit::correct_customer(inv.what, [&](const edit::outcome& o) {
        if (!o.done()) {
            front::complain(edit::trouble_text(inv.what, o, inv.folder, inv.again, inv.program));
            status = front::exit_failed;
            return;
        }
        // A closed screen fails this write, said after the correction is whole.
        if (!front::tell(edit::change_text(inv.what, o.seen))) status = front::exit_failed;
    });
    return status;
}

int run(int argc, char** argv) {
    edit::invocation inv;
    std::string answer;
    const front::parse_outcome parsed = edit::parse_command_line(argc, argv, inv, answer);
    // Not even a complaint goes into the register.
    if (storage::refuse_streams_onto_register(front::program_name(), {.folder = inv.folder}))
        return front::exit_usage;
    if (parsed != front::parse_outcome::run) return front::answer_or_refuse(parsed, answer);
    return correct(inv);
}

}  // namespace

int main(int argc, char** argv) {
    front::start("tessarin-edit", process::broken_pipe::is_an_error);
    return front::with_memory_said("", [&] { return run(argc, argv); });
}
