// The controlling terminal: the key wait, and the password typed without
// echo. Every change to the terminal's mode is undone on the way out,
// including when a signal ends the program in the middle.
#pragma once

#include "console/input.hpp"

namespace console {

// Waits for a new key press on the controlling terminal, not echoed, Enter
// not needed; the key (with the rest of a multi-byte key) is thrown away.
// Input already typed for the line reads stays pending. Returns at once
// when there is no controlling terminal.
void wait_for_key(input& in);

// Turns off echo on standard input while it lives, if that is a terminal.
class echo_off {
public:
    echo_off();
    ~echo_off();
    echo_off(const echo_off&) = delete;
    echo_off& operator=(const echo_off&) = delete;

private:
    bool active_ = false;
};

}  // namespace console
