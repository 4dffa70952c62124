// tessarin-report: lists, exports and checks the register of Tessarin. It
// only reads the register; see tessarin-report(1).
#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"

int main(int argc, char** argv) {
    report::invocation inv;
    switch (report::parse_command_line(argc, argv, inv)) {
        case report::parse_outcome::done:
            return report::exit_ok;
        case report::parse_outcome::misused:
            return report::exit_usage;
        case report::parse_outcome::run:
            break;
    }
    return report::run(inv);
}
