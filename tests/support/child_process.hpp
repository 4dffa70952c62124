// Starting the program (or any other) as a child process: the only place in
// tests/ and bench/ that does. Every child gets the same careful set-up
// before it starts: every signal at its default disposition, an empty
// signal mask, umask 022 (or the one asked for), no descriptor but its
// standard three, the chosen working folder and user, and the test's own
// environment less every TESSARIN_ variable, plus the ones asked for.
//
// Standard input is a pipe the test feeds (send, close_input), or a pipe
// that holds the whole input before the program starts (whole_input), or a
// new pseudo-terminal; standard output is a pipe or that terminal; standard
// error is a pipe in every case. Through pipes the child runs in a session
// of its own, without a controlling terminal. Nothing here waits without a
// deadline: a hung child fails the test instead of stalling it.
#pragma once

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unique_fd.hpp"

namespace support {

using clock = std::chrono::steady_clock;

// Long enough for a loaded machine running the sanitizer build; a bound
// against hangs, never a measure of speed.
inline constexpr std::chrono::seconds hang_limit{30};

inline clock::time_point deadline_after(clock::duration d) {
    return clock::now() + d;
}

// Line mode with echo and signals, but no output processing: the screen
// holds exactly the program's bytes and the echo of the keys typed.
struct termios line_mode();

struct terminal_options {
    struct termios mode = line_mode();
    struct winsize size = {24, 80, 0, 0};
    // A small session leader holds the terminal and runs the program in a
    // process group of its own as the foreground job, as a shell would, and
    // reports the program's stops (job_events): so SIGTSTP really stops it.
    bool job_control = false;
    // false: the terminal is only standard input and output, not the
    // child's controlling terminal (no /dev/tty, no signals from its keys).
    bool controlling = true;
};

struct launch_options {
    std::vector<std::string> argv{};  // argv[0] is the program's path
    std::string folder{};             // working folder; empty: the test's own
    // Set in the child's environment, replacing any of the same name.
    std::vector<std::pair<std::string, std::string>> env{};
    mode_t umask = 022;
    // Run as this user and group (supplementary groups: just the group).
    std::optional<uid_t> uid{};
    std::optional<gid_t> gid{};
    // The whole standard input, in the pipe and closed at its end before
    // the program starts; send() then has nothing to do.
    std::optional<std::string> whole_input{};
    // Standard input and output on a new pseudo-terminal, which is the
    // child's controlling terminal.
    std::optional<terminal_options> terminal{};
    // The largest file the program may write, in bytes (RLIMIT_FSIZE, as
    // `ulimit -f` sets it); none: no limit of the test's making.
    std::optional<rlim_t> file_size_limit{};
    // Standard output on this file, opened for writing (say /dev/full),
    // instead of a pipe.
    std::optional<std::string> output_file{};
    // Standard descriptors (0, 1, 2) closed when the program starts.
    std::vector<int> closed{};
    // The program's ends of its standard input and output pipes left
    // non-blocking, as another program may leave them.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The capacity of the standard output pipe, in bytes (the kernel rounds
    // it up to a page).
    std::optional<int> output_pipe_size{};
    // The standard output pipe full of filler bytes before the program
    // starts, so that its first write finds no room; output() begins with
    // them (prefilled() says how many).
    bool full_output_pipe = false;
};

// The byte that fills a full output pipe.
inline constexpr char pipe_filler = '#';

// How a child ended.
struct exit_status {
    int wait_status = 0;
    bool killed_at_deadline = false;  // it was still running and was killed
    int stopped_by = 0;               // a forked body that stopped on this signal, then killed

    bool exited() const;
    int code() const;  // exited(): the exit code
    bool signalled() const;
    int signal() const;  // signalled(): the signal
    bool exited_with(int exit_code) const {
        return !killed_at_deadline && stopped_by == 0 && exited() && code() == exit_code;
    }
    bool ended_by(int sig) const {
        return !killed_at_deadline && stopped_by == 0 && signalled() && signal() == sig;
    }
    // "exit 0", "signal 2 (Interrupt)", with a note if the deadline ended it.
    std::string describe() const;
};

// What the job-control session leader saw happen to the program.
struct job_event {
    enum class kind { stopped, continued } what;
    int signal = 0;  // stopped: the signal that stopped it
};

class child_process {
  public:
    explicit child_process(const launch_options& options);
    // Kills and reaps a child that is still running.
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // The program's process id (with job control: not the leader's).
    pid_t pid() const { return program_pid_; }

    // Queues bytes for standard input (on a terminal: keys typed); pump()
    // writes them as the child takes them.
    void send(std::string_view bytes);
    // Closes standard input once the queued bytes are written (a pipe only).
    void close_input();
    // Closes the reading end of standard output: the reader has gone, and
    // what the program writes from then on fails (a pipe only).
    void close_output();

    enum class pumped { output, job_event, closed, deadline };
    // Writes queued input and takes in output until new standard output has
    // come, the job-control leader has reported something, standard output
    // and standard error have both ended, or the deadline has passed.
    pumped pump(clock::time_point deadline);
    // Pumps until text appears in the output at or after from; returns where
    // it ends. A failure when the output ends or the deadline passes first.
    std::size_t read_until(std::string_view text, std::size_t from, clock::time_point deadline);
    // Pumps until both outputs end; false if the deadline passed first.
    bool read_to_end(clock::time_point deadline);

    // Standard output (on a terminal: the screen, echo included).
    const std::string& output() const { return out_; }
    // The filler bytes that were in the pipe before the program started.
    std::size_t prefilled() const { return prefilled_; }
    const std::string& errors() const { return err_; }
    bool output_open() const { return out_fd_.is_open(); }

    // The master side of the terminal, or -1 through pipes.
    int terminal() const { return master_.get(); }
    // With job control: the stops and continues seen so far.
    const std::vector<job_event>& job_events() const { return job_events_; }

    void signal(int sig) const;
    void kill() const;
    // Reaps the child; nothing if it is still running at the deadline.
    std::optional<exit_status> wait(clock::time_point deadline);
    // Reaps the child, killing it first if it runs past the deadline.
    exit_status wait_or_kill(clock::time_point deadline);
    // Closes standard input, takes in all output and reaps the child, all
    // by the deadline (else it is killed).
    exit_status finish(clock::time_point deadline);
    // The child's resource use, once reaped.
    const struct rusage& usage() const { return usage_; }

  private:
    void take_job_reports();

    pid_t pid_ = -1;          // the direct child
    pid_t program_pid_ = -1;  // the program
    std::string program_;
    bool reaped_ = false;
    exit_status status_;
    struct rusage usage_ {};
    unique_fd in_;
    unique_fd out_fd_;
    unique_fd err_fd_;
    unique_fd master_;
    unique_fd job_fd_;
    std::string pending_;
    bool close_when_sent_ = false;
    std::string out_;
    std::size_t prefilled_ = 0;
    std::string err_;
    std::string job_text_;
    std::vector<job_event> job_events_;
    std::optional<int> program_wait_status_;
};

struct run_result {
    std::string output;
    std::string errors;
    exit_status status;

    bool timed_out() const { return status.killed_at_deadline; }
    // Ended by itself with exit status 0.
    bool clean_exit() const { return status.exited_with(0); }
    std::string describe_end() const { return status.describe(); }
};

// Runs a child with input as its whole standard input (fed as it reads,
// unless options.whole_input is set) to its end, killing it if it runs past
// the limit: a hang, not a slow run.
run_result run(const launch_options& options, std::string_view input,
               clock::duration limit = std::chrono::seconds(120));

}  // namespace support
