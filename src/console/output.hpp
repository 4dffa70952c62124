// Standard output, buffered between prompts. Texts are written exactly as
// given; flush() runs before every wait for input, so each prompt is on the
// screen before the program waits for its answer. Once a write fails (any
// error but an interruption; a descriptor left non-blocking is waited
// for), the screen is gone: later texts are dropped and failed() says why.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

class output {
  public:
    explicit output(int fd) : fd_(fd) {}

    void write(std::string_view text);
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    void flush();

    // The cursor is at a line's start: a typed line end was echoed after
    // everything written so far.
    void line_ended_on_screen() { line_open_ = false; }
    // On a terminal, ends the line of the last text, if it left one open,
    // so that what the shell writes next starts a line of its own.
    void end_open_line();

    // Takes the screen as one that cannot be written, for the reason err.
    void fail(int err);
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // the errno of the failure; 0 if none

  private:
    int fd_;
    int error_ = 0;
    bool line_open_ = false;  // the last text did not end its line
    std::size_t used_ = 0;
    char buf_[16 * 1024];
};

output& out();

// When the screen could not be written: "PROGRAM: standard output: REASON"
// on standard error, but nothing for a reader that has gone (EPIPE), and
// true; false when it could be written.
bool tell_of_lost_screen();

}  // namespace console
