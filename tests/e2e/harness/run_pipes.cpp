// The pipe runner: all the input at once, no terminal anywhere.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child.hpp"
#include "fd.hpp"
#include "run.hpp"
#include "streams.hpp"

namespace e2e {

run_result run_with_pipes(const command& cmd, std::string_view input) {
    run_result result;
    pipe_ends in, out, err;
    if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // The whole input goes into the pipe before the program starts, so the
    // pipe must hold it: a case with more than a pipe's usual 64 KiB asks
    // for a larger one.
    int capacity = ::fcntl(in.write.get(), F_GETPIPE_SZ);
    if (capacity >= 0 && input.size() > static_cast<std::size_t>(capacity)) {
        capacity = ::fcntl(in.write.get(), F_SETPIPE_SZ, static_cast<int>(input.size()));
    }
    if (capacity < 0 || input.size() > static_cast<std::size_t>(capacity)) {
        result.failure = "the input is larger than a pipe holds";
        return result;
    }
    if (!write_all(in.write.get(), input)) {
        result.failure = std::string("writing the input: ") + std::strerror(errno);
        return result;
    }
    in.write.reset();
    exec_plan plan(cmd.argv, cmd.dir, cmd.ignored);
    pid_t pid = ::fork();
    if (pid < 0) {
        result.failure = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        // A session of its own and no terminal: the key wait must find none,
        // and the developer's terminal is never touched.
        (void)::setsid();
        if (::dup2(in.read.get(), STDIN_FILENO) < 0 || ::dup2(out.write.get(), STDOUT_FILENO) < 0 ||
            ::dup2(err.write.get(), STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        plan.run();
    }
    in.read.reset();
    out.write.reset();
    err.write.reset();
    std::vector<source> sources = {{out.read.get(), &result.screen}, {err.read.get(), &result.errors}};
    finish(pid, sources, result);
    return result;
}

}  // namespace e2e
