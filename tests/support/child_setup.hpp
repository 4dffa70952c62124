// What a forked child does before it becomes the program. Everything is
// prepared before fork, so that the child only makes system calls.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "failure.hpp"

namespace support {

// Every signal at its default disposition and none blocked: dispositions
// set or ignored by whoever started the tests (a shell's background job
// ignores SIGINT; the tests ignore SIGPIPE) would change how a child ends.
void default_signals();

class exec_plan {
  public:
    explicit exec_plan(const launch_options& options);
    exec_plan(const exec_plan&) = delete;
    exec_plan& operator=(const exec_plan&) = delete;

    const std::string& program() const { return args_.front(); }

    // In the child, its standard descriptors in place: the set-up, then the
    // program. When it cannot be started, errno goes to exec_report (a
    // close-on-exec pipe) and the child ends with 127.
    [[noreturn]] void become_program(int exec_report) const;

    // In the child, on its terminal: forks the program into a process group
    // of its own, makes that the terminal's foreground job, and writes to
    // job_report "P pid", then "S signal" for each stop, "C 0" for each
    // continue, and "E wait-status" at the end.
    [[noreturn]] void lead_job(int exec_report, int job_report) const;

  private:
    void add_coverage_folder(uid_t uid);

    std::vector<std::string> args_;
    std::vector<char*> argv_;
    std::vector<std::string> env_;
    std::vector<char*> envp_;
    std::string folder_;
    mode_t umask_;
    std::optional<uid_t> uid_;
    std::optional<gid_t> gid_;
    std::optional<rlim_t> file_size_limit_;
    std::vector<int> closed_;
};

}  // namespace support
