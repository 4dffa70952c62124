// The pipe runner: all the input at once, no terminal anywhere.
#include "run.hpp"
#include "support/failure.hpp"

namespace e2e {

run_result run_with_pipes(support::launch_options how, std::string_view input) {
    run_result result;
    how.whole_input = std::string(input);
    try {
        support::run_result run = support::run(how, "", support::hang_limit);
        result.screen = std::move(run.output);
        result.errors = std::move(run.errors);
        result.status = run.status;
        // A timeout keeps the output, errors and status taken above, so they can be compared
        // beside the failure.
        if (run.timed_out()) {
            result.killed = true;
            result.failure = "the program was still running after " +
                             std::to_string(support::hang_limit.count()) + " s and was killed";
        }
    } catch (const support::failure& f) {
        // The exception ends here as a failure text; if support::run itself threw, status is still
        // empty and both texts are too.
        result.failure = f.what();
    }
    return result;
}

}  // namespace e2e
