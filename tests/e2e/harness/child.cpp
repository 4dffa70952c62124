#include "child.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace e2e {

exec_plan::exec_plan(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<int>& ignored)
    : args_(argv), dir_(dir), ignored_(ignored) {
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
}

void exec_plan::run() const {
    // A setting named in the developer's environment must not replace the
    // case's own, and files get the same bits on every machine.
    ::unsetenv("TESSARIN_CONFIG");
    ::umask(022);
    // Signals ignored or blocked by whoever started the tests (a shell's
    // background job ignores SIGINT) would change how the program ends.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
        ::signal(sig, SIG_DFL);
    }
    // As nohup and background jobs of a shell without job control start
    // their programs.
    for (int sig : ignored_) ::signal(sig, SIG_IGN);
    // A program ended by SIGQUIT must not leave a core file in the folder.
    struct rlimit no_core = {0, 0};
    (void)::setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(dir_.c_str()) == 0) ::execv(argv_[0], argv_.data());
    const char* what = "tessarin-e2e: cannot start the program\n";
    (void)!::write(STDERR_FILENO, what, std::strlen(what));
    ::_exit(127);
}

}  // namespace e2e
