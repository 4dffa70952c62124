// tessarin-report: lists, exports and checks the register of Tessarin. It
// only reads the register; see tessarin-report(1).
#include <string>

#include "process/start_program.hpp"
#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"
#include "report/messages.hpp"
#include "storage/register_output.hpp"

int main(int argc, char** argv) {
    // `| head` ends a listing as a broken pipe ends any filter.
    process::start_program(process::broken_pipe::ends_program);
    report::invocation inv;
    std::string answer;
    const report::parse_outcome parsed = report::parse_command_line(argc, argv, inv, answer);
    // Not even a complaint goes into the register.
    if (storage::refuse_streams_onto_register(report::program_name, {.folder = inv.folder}))
        return report::exit_usage;
    switch (parsed) {
        case report::parse_outcome::answer:
            return report::answer(answer);
        case report::parse_outcome::misused:
            report::complain(answer);
            report::complain("try 'tessarin-report --help'");
            return report::exit_usage;
        case report::parse_outcome::run:
            break;
    }
    return report::run(inv);
}
