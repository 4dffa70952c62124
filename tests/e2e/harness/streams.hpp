// Collecting a child's output from several descriptors at once, and ending
// the child. Time limits here are a safety net against a hung program, never
// a measure of speed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "run.hpp"

namespace e2e {

using clock_type = std::chrono::steady_clock;

// Long enough for a loaded machine running the sanitizer build.
inline constexpr std::chrono::seconds safety_limit{30};

struct source {
    int fd;
    std::string* sink;
    bool open = true;
};

// Waits until some open source has data or has ended, or until the
// deadline; takes in what is there. Returns the number of bytes taken in.
std::size_t pump(std::vector<source>& sources, clock_type::time_point deadline);

bool any_open(const std::vector<source>& sources);

// Takes in everything up to the end of every source, then waits for the
// child; a child still running at the deadline is killed and it is said so.
void finish(pid_t pid, std::vector<source>& sources, run_result& result);

}  // namespace e2e
