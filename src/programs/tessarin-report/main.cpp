// tessarin-report: lists, exports and checks the register of Tessarin. It
// only reads the register; see tessarin-report(1).
#include <string>

#include "front/command_line.hpp"
#include "front/messages.hpp"
#include "front/program.hpp"
#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"

int main(int argc, char** argv) {
    // `| head` ends a listing as a broken pipe ends any filter.
    front::start("tessarin-report", process::broken_pipe::ends_program);
    report::invocation inv;
    std::string answer;
    switch (report::parse_command_line(argc, argv, inv, answer)) {
        case front::parse_outcome::answer:
            return report::answer(inv, answer);
        case front::parse_outcome::misused:
            return front::usage_error(answer);
        case front::parse_outcome::run:
            break;
    }
    return report::run(inv);
}
