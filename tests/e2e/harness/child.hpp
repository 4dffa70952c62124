// What a forked child does before it becomes the program, the same for
// both runners: a known working folder, environment, umask and signals, and
// no core files.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// Everything is prepared before fork, so the child only makes system calls.
class exec_plan {
public:
    exec_plan(const std::vector<std::string>& argv, const std::string& dir, const std::vector<int>& ignored);
    exec_plan(const exec_plan&) = delete;
    exec_plan& operator=(const exec_plan&) = delete;
    [[noreturn]] void run() const;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    std::string dir_;
    std::vector<int> ignored_;
};

}  // namespace e2e
