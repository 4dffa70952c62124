// Shared unit test helpers: each test of a fixture in a scratch folder of
// its own, and a descriptor over given bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "support/scratch_folder.hpp"

namespace test {

// Runs each test in a new empty folder, which it removes afterwards.
class in_scratch_folder : public ::testing::Test {
  protected:
    support::scratch_folder folder_{"unit"};
    support::current_folder_change here_{folder_.path()};
};

// A descriptor reading the given bytes, like a piped standard input.
inline int input_fd(const std::string& bytes) {
    int fd = ::memfd_create("input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace test
