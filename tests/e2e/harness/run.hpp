// Runs the program once for a case: through pipes with no controlling
// terminal, or on a pseudo-terminal step by step. Either way the whole of
// what the program showed is kept for the comparison.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"
#include "transcript.hpp"

namespace e2e {

struct run_result {
    std::string screen;                          // standard output; on a terminal, also its echo
    std::string errors;                          // standard error, kept apart in both modes
    std::optional<support::exit_status> status;  // nothing: it was not waited for
    std::string failure;                         // the run could not go as the case says
    bool killed = false;                         // ended by the harness, after a failure or a hang
    std::string mode_change;  // on a terminal: how its mode differs after the run
};

// Standard input is a pipe holding all of input, already closed at its end;
// the program runs in a session of its own, with no controlling terminal.
run_result run_with_pipes(support::launch_options how, std::string_view input);

// Standard input and output are a new pseudo-terminal, which is also the
// controlling terminal; standard error is a pipe. The steps type keys and
// wait for the screen to go on as shown.
run_result run_on_terminal(support::launch_options how, const std::vector<step>& steps);

}  // namespace e2e
