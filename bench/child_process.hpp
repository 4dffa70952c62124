// Runs the real program as a scripted session would: in a folder of its
// own, standard input and output on pipes, no controlling terminal (so a
// key wait returns at once) and TESSARIN_CONFIG unset, so it reads the
// tessarin.conf of that folder.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace bench {

double now_seconds();  // monotonic clock

class child {
public:
    child(const std::string& program, const std::string& dir, const std::vector<std::string>& args = {});
    ~child();
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    // Everything the program has written so far.
    const std::string& output() const { return output_; }

    void send(std::string_view text);
    // Reads until text has appeared in the output after position from;
    // returns where it ends. Dies after timeout_s without it.
    std::size_t wait_for(std::string_view text, std::size_t from = 0, double timeout_s = 30);
    // Closes the input, reads to the end of the output and reaps the
    // program; its resource use is returned.
    struct rusage finish(int& exit_status);

private:
    // 1: more output read; 0: end of output; -1: nothing within timeout_s.
    int read_more(double timeout_s);

    pid_t pid_ = -1;
    int in_ = -1;   // the program's standard input
    int out_ = -1;  // the program's standard output
    std::string output_;
};

}  // namespace bench
