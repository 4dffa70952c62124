// Runs of one scenario in one scratch folder, each with its call log: the
// program with the fault seam, cut or not, and the real program after it.
#pragma once

#include <string>
#include <vector>

#include "scenarios.hpp"
#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace fault {

class cut_runs {
  protected:
    // Logs in and types keys into the program with the seam; with a power-cut
    // kind the power goes before call `at` (past the last: as it ends).
    support::run_result run_faulty(const std::string& keys, long at = 0,
                                   const std::string& kind = "");
    // The real program, as an operator would start it after the cut.
    support::run_result run_real(const std::string& keys);
    // The calls of a plain run from sc.before.
    std::vector<seam_call> plain_calls(const scenario& sc);
    // The log of the last run.
    std::string calls_made() const;

    support::scratch_folder data_{"power-cut"};
    support::scratch_folder logs_{"power-cut-log"};

  private:
    support::run_result run(const char* program, const std::string& keys, const std::string& at,
                            const std::string& kind);
};

const scenario& scenario_named(const std::string& name);

}  // namespace fault
