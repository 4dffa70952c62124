/*
 * Puts what was not done and the described cause into one error line, without flushing it.
 */
#include "operations/report_not_done.hpp"

#include "console/output.hpp"

namespace operations {

void report_not_done(console::output& out, const char* not_done, const storage::status& cause) {
    out.print("\n Error! %s (%s).", not_done, storage::describe(cause).c_str());
}

}  // namespace operations
