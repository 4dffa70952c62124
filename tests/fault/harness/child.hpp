// Runs a program as a child process the way an operator's session would
// be run, but without a terminal: a new session (so the key wait finds no
// controlling terminal), standard input from a pipe, standard output and
// standard error captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

using clock = std::chrono::steady_clock;

struct run_options {
    std::string program;
    std::string cwd;
    // Added to the test's own environment, replacing variables of the same name.
    std::vector<std::pair<std::string, std::string>> env;
};

class child_process {
public:
    explicit child_process(const run_options& options);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // Queues bytes for standard input; pump() moves them.
    void send(std::string_view bytes);
    // Closes standard input once the queued bytes are written.
    void close_input();

    enum class pumped { output, closed, deadline };
    // Moves queued input and takes in output until new standard output has
    // arrived, both outputs have closed, or the deadline has passed.
    pumped pump(clock::time_point deadline);

    void kill();
    // Reaps the child, killing it first if it is still running at the
    // deadline. Returns the wait status.
    int wait(clock::time_point deadline);

    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string pending_;
    bool close_when_sent_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string out_;
    std::string err_;
};

struct run_result {
    int status = 0;         // wait status
    bool timed_out = false; // killed at the deadline: the program hung
    std::string output;
    std::string errors;

    // Ended by itself with exit status 0.
    bool clean_exit() const;
    std::string describe_end() const;
};

// Feeds input as the whole standard input and waits for the end, killing
// the program if it runs past the limit (a hang, not a slow run).
run_result run(const run_options& options, std::string_view input,
               std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace harness
