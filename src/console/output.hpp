// Standard output, buffered between prompts. Texts are written exactly as
// given; flush() runs before every wait for input, so each prompt is on the
// screen before the program waits for its answer.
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

  private:
    int fd_;
    bool broken_ = false;  // the reader has gone; later texts are dropped
    std::size_t used_ = 0;
    char buf_[16 * 1024];
};

output& out();

}  // namespace console
