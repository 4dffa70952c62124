// The one way the test support library reports trouble: it throws a
// support::failure, whose what() says what went wrong and why. Google Test
// turns an exception escaping a test into a failure of that test, with the
// message; the e2e runner and the benchmarks catch it where a case or a
// program ends.
#pragma once

#include <stdexcept>
#include <string>

namespace support {

class failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what);

// what, then the text of the current errno.
[[noreturn]] void fail_errno(const std::string& what);

}  // namespace support
