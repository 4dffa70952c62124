// tessarin-report run in the test's own process, its standard output and
// error on files of their own: so that a test can make a call of the
// storage seam fail on the way.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/program.hpp"
#include "programs/tessarin-report/command_line.hpp"
#include "programs/tessarin-report/report.hpp"

namespace report_test {

// One run of tessarin-report with args (argv[0] first).
class captured_run {
  public:
    explicit captured_run(std::vector<std::string> args) : args_(std::move(args)) {}

    int run() {
        std::fflush(stdout);
        std::fflush(stderr);
        const int out = ::memfd_create("out", MFD_CLOEXEC);
        const int err = ::memfd_create("err", MFD_CLOEXEC);
        const int kept_out = ::dup(STDOUT_FILENO);
        const int kept_err = ::dup(STDERR_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        report::invocation inv;
        std::string answer;
        int status = -1;
        // Its messages are named as the program's.
        front::start("tessarin-report", process::broken_pipe::ends_program);
        if (report::parse_command_line(static_cast<int>(args_.size()), argv.data(), inv, answer) ==
            front::parse_outcome::run) {
            status = report::run(inv);
        }
        ::dup2(kept_out, STDOUT_FILENO);
        ::dup2(kept_err, STDERR_FILENO);
        ::close(kept_out);
        ::close(kept_err);
        output = contents(out);
        errors = contents(err);
        return status;
    }

    std::string output;
    std::string errors;

  private:
    static std::string contents(int fd) {
        std::string text;
        char buf[4096];
        ::lseek(fd, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return text;
    }
    std::vector<std::string> args_;
};

}  // namespace report_test
