// tessarin-job-shell [--ignore=SIGNAL]... PROGRAM [ARG...]: runs PROGRAM as
// the foreground job of the terminal on standard input, as a job-control
// shell does, so that a terminal stop (Ctrl-Z) really stops it. Under a bare
// forkpty the program would be in an orphaned process group, where the
// kernel throws terminal stops away. Unlike the leader of child_process,
// this one takes the terminal back while the program is stopped and gives
// it the shell's mode, so that a test sees what a shell user sees.
//
// It must start as the leader of a session whose controlling terminal is
// standard input. Each --ignore names a signal number the program starts
// with ignored, as nohup or a shell without job control would start it.
//
// The program gets a process group of its own, made the terminal's
// foreground group. When it stops, this shell does what a shell does: takes
// the terminal back, gives it the shell's own mode again (a shell turns echo
// back on), and writes what the program left:
//
//   \n[stopped; echo on|off, lines|keys]\n
//
// Then it reads one command line from the terminal:
//   fg         gives the terminal back to the program and continues it; once
//              the terminal's mode is no longer the shell's own (the program
//              set its mode again) it writes \n[continued; echo on|off,
//              lines|keys]\n. If that does not happen within the safety limit,
//              it writes the mode it found then.
//   kill SIG   (INT, TERM, HUP, QUIT) sends SIG and then SIGCONT to the
//              stopped program in the background, as a shell's kill does.
// When the program ends, the shell ends the same way: the same exit status,
// or killed by the same signal. The terminal's mode is then left as the
// program left it, for the caller to check.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int terminal = STDIN_FILENO;
constexpr int job_signals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::chrono::seconds safety_limit{20};

struct sigaction started_with[std::size(job_signals)];

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "tessarin-job-shell: %s: %s\n", what, std::strerror(errno));
    std::exit(125);
}

void write_text(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) die("write");
        done += static_cast<std::size_t>(n);
    }
}

std::string mode_text(const char* what) {
    struct termios mode;
    if (::tcgetattr(terminal, &mode) < 0) die("tcgetattr");
    return std::string("\n[") + what + "; echo " + ((mode.c_lflag & ECHO) != 0 ? "on" : "off") +
           ", " + ((mode.c_lflag & ICANON) != 0 ? "lines" : "keys") + "]\n";
}

bool same_mode(const struct termios& a) {
    struct termios now;
    if (::tcgetattr(terminal, &now) < 0) die("tcgetattr");
    constexpr tcflag_t relevant = ECHO | ICANON;
    return (now.c_lflag & relevant) == (a.c_lflag & relevant);
}

// A shell's own dispositions: the job signals do not touch it.
void become_shell() {
    for (std::size_t i = 0; i < std::size(job_signals); ++i) {
        if (::sigaction(job_signals[i], nullptr, &started_with[i]) < 0) die("sigaction");
        ::signal(job_signals[i], SIG_IGN);
    }
}

[[noreturn]] void run_program(char** argv, const std::vector<int>& ignored) {
    if (::setpgid(0, 0) < 0) die("setpgid");
    if (::tcsetpgrp(terminal, ::getpgrp()) < 0) die("tcsetpgrp");
    for (std::size_t i = 0; i < std::size(job_signals); ++i)
        ::sigaction(job_signals[i], &started_with[i], nullptr);
    for (int sig : ignored) ::signal(sig, SIG_IGN);
    ::execv(argv[0], argv);
    die("execv");
}

std::string read_command() {
    std::string line;
    for (;;) {
        char c;
        ssize_t n = ::read(terminal, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') return line;
        line += c;
    }
}

int signal_named(const std::string& name) {
    if (name == "INT") return SIGINT;
    if (name == "TERM") return SIGTERM;
    if (name == "HUP") return SIGHUP;
    if (name == "QUIT") return SIGQUIT;
    return 0;
}

void wait_for_mode_change(const struct termios& own) {
    auto deadline = std::chrono::steady_clock::now() + safety_limit;
    while (same_mode(own) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The program stopped: the terminal is the shell's until a command says.
void stopped(pid_t job, const struct termios& own) {
    std::string left = mode_text("stopped");
    if (::tcsetpgrp(terminal, ::getpgrp()) < 0) die("tcsetpgrp");
    if (::tcsetattr(terminal, TCSADRAIN, &own) < 0) die("tcsetattr");
    write_text(left);
    std::string command = read_command();
    if (command == "fg") {
        if (::tcsetpgrp(terminal, job) < 0) die("tcsetpgrp");
        if (::kill(-job, SIGCONT) < 0) die("kill");
        wait_for_mode_change(own);
        write_text(mode_text("continued"));
    } else if (command.rfind("kill ", 0) == 0 && signal_named(command.substr(5)) != 0) {
        if (::kill(-job, signal_named(command.substr(5))) < 0 || ::kill(-job, SIGCONT) < 0)
            die("kill");
    } else {
        std::fprintf(stderr, "tessarin-job-shell: unknown command \"%s\"\n", command.c_str());
        ::kill(-job, SIGKILL);
    }
}

[[noreturn]] void end_as(int status) {
    if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
    int sig = WTERMSIG(status);
    ::signal(sig, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(sig);
    std::exit(125);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ignored;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--ignore=", 9) == 0; ++first) {
        ignored.push_back(std::atoi(argv[first] + 9));
    }
    if (first == argc) {
        std::fprintf(stderr, "usage: tessarin-job-shell [--ignore=SIGNAL]... PROGRAM [ARG...]\n");
        return 2;
    }
    // A program ended by SIGQUIT leaves no core file in the case's folder.
    struct rlimit no_core = {0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) < 0) die("setrlimit");
    if (::getsid(0) != ::getpid() || ::tcgetsid(terminal) != ::getpid()) {
        errno = ENOTTY;
        die("not the session leader of the terminal on standard input");
    }
    struct termios own;
    if (::tcgetattr(terminal, &own) < 0) die("tcgetattr");
    become_shell();
    pid_t job = ::fork();
    if (job < 0) die("fork");
    if (job == 0) run_program(argv + first, ignored);
    // Both sides set the group, so neither waits for the other.
    (void)::setpgid(job, job);
    (void)::tcsetpgrp(terminal, job);
    for (;;) {
        int status = 0;
        if (::waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            die("waitpid");
        }
        if (WIFSTOPPED(status)) {
            stopped(job, own);
            continue;
        }
        end_as(status);
    }
}
