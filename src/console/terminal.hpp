// The controlling terminal: the key wait, and the password typed without
// echo. Both change the terminal's mode through terminal_state, which gives
// the mode back on the way out, before a stop and before a signal ends the
// program, and sets it again when the program continues.
#pragma once

#include "console/input.hpp"
#include "console/terminal_state.hpp"

namespace console {

// Waits for a new key press on the controlling terminal, not echoed, Enter
// not needed; the key (with the rest of a multi-byte key) is thrown away,
// and anything typed after it stays for the reads. Input already typed for
// the line reads stays pending. Returns at once when there is no
// controlling terminal.
void wait_for_key(input& in);

// Turns off echo on standard input while it lives, if that is a terminal.
class echo_off {
  public:
    echo_off();
    echo_off(const echo_off&) = delete;
    echo_off& operator=(const echo_off&) = delete;

  private:
    terminal_state state_;
};

}  // namespace console
