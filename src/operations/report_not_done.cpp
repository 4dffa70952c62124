#include "operations/report_not_done.hpp"

#include "console/output.hpp"

namespace operations {

void report_not_done(const char* not_done, const storage::status& cause) {
    console::out().print("\n Error! %s (%s).", not_done, storage::describe(cause).c_str());
}

}  // namespace operations
