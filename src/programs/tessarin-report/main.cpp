// tessarin-report: lists, exports and checks the register of Tessarin. It
// only reads the register; see tessarin-report(1).
#include <string>

#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"
#include "report/messages.hpp"

int main(int argc, char** argv) {
    report::invocation inv;
    std::string answer;
    switch (report::parse_command_line(argc, argv, inv, answer)) {
        case report::parse_outcome::answer:
            return report::answer(inv, answer);
        case report::parse_outcome::misused:
            report::complain(answer);
            report::complain("try 'tessarin-report --help'");
            return report::exit_usage;
        case report::parse_outcome::run:
            break;
    }
    return report::run(inv);
}
