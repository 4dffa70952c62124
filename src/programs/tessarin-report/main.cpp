// tessarin-report: lists, exports and checks the register of Tessarin. It
// only reads the register; see tessarin-report(1).
#include <string>

#include "front/command_line.hpp"
#include "front/messages.hpp"
#include "front/program.hpp"
#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"
#include "storage/register_output.hpp"

int main(int argc, char** argv) {
    // `| head` ends a listing as a broken pipe ends any filter.
    front::start("tessarin-report", process::broken_pipe::ends_program);
    report::invocation inv;
    std::string answer;
    const front::parse_outcome parsed = report::parse_command_line(argc, argv, inv, answer);
    // Not even a complaint goes into the register.
    if (storage::refuse_streams_onto_register(front::program_name(), {.folder = inv.folder}))
        return front::exit_usage;
    switch (parsed) {
        case front::parse_outcome::answer:
            return report::answer(answer);
        case front::parse_outcome::misused:
            return front::usage_error(answer);
        case front::parse_outcome::run:
            break;
    }
    return report::run(inv);
}
