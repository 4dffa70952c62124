/*
 * Throws failure for both functions, with fail_errno adding strerror's text for errno.
 */
#include "failure.hpp"

#include <cerrno>
#include <cstring>

namespace support {

void fail(const std::string& what) {
    throw failure(what);
}

void fail_errno(const std::string& what) {
    throw failure(what + ": " + std::strerror(errno));
}

}  // namespace support
