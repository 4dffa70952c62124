// A terminal that refuses a mode change, through the seam of the terminal
// calls, for as long as the object lives.
#pragma once

#include <termios.h>

#include <cerrno>

#include "console/terminal_calls.hpp"

namespace test {

// From the nth call of a kind on (from 1): the set fails, or is taken
// without effect (as when only a part of a change is made), or the mode
// cannot be read back.
enum class refusal { set_fails, set_ignored, get_fails };

class refusing_terminal {
  public:
    refusing_terminal(refusal how, int nth) {
        how_ = how;
        nth_ = nth;
        sets_ = gets_ = 0;
        console::terminal_calls& t = console::terminal_sys();
        t.set_mode = [](int fd, int when, const struct termios* mode) {
            if (how_ == refusal::get_fails || ++sets_ < nth_)
                return console::real_terminal_sys().set_mode(fd, when, mode);
            if (how_ == refusal::set_ignored) return 0;
            errno = EIO;
            return -1;
        };
        t.get_mode = [](int fd, struct termios* mode) {
            if (how_ != refusal::get_fails || ++gets_ < nth_)
                return console::real_terminal_sys().get_mode(fd, mode);
            errno = EIO;
            return -1;
        };
    }
    ~refusing_terminal() { console::terminal_sys() = console::real_terminal_sys(); }
    refusing_terminal(const refusing_terminal&) = delete;
    refusing_terminal& operator=(const refusing_terminal&) = delete;

  private:
    static inline refusal how_;
    static inline int nth_;
    static inline int sets_;
    static inline int gets_;
};

inline const char* refusal_name(refusal how) {
    switch (how) {
        case refusal::set_fails:
            return "the set fails";
        case refusal::set_ignored:
            return "the set is taken without effect";
        case refusal::get_fails:
            return "the mode cannot be read back";
    }
    return "?";
}

}  // namespace test
