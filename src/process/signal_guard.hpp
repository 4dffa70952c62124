// Holds back the signals that end the program (ending_signals.hpp) and the
// terminal stop while files are being changed, so that a change is never
// left half done; they take effect when it ends. Or, for a shorter step,
// the signals of a set of its own.
#pragma once

#include <signal.h>

namespace process {

class signal_guard {
  public:
    signal_guard();
    explicit signal_guard(const sigset_t& held);
    ~signal_guard();
    signal_guard(const signal_guard&) = delete;
    signal_guard& operator=(const signal_guard&) = delete;

  private:
    sigset_t old_{};
};

}  // namespace process
