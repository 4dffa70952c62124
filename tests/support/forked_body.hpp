// Running a piece of the test itself in a forked child: for code that must
// run as another user, or that a signal must be free to end. The child gets
// the same signal set-up as a launched program (default dispositions, empty
// mask), runs the body and exits with what it returns; the wait has a
// deadline, after which the child is killed. A child that stops is killed
// at once, and the stop said.
#pragma once

#include <functional>

#include "child_process.hpp"

namespace support {

exit_status run_forked(const std::function<int()>& body,
                       clock::time_point deadline = deadline_after(hang_limit));

}  // namespace support
