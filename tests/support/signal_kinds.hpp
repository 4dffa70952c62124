// The signals that end the programs from outside, as the tests name them:
// every one the programs must handle, and one of each kind for the tests
// that cannot afford them all.
#pragma once

#include <string>
#include <vector>

namespace support {

struct named_signal {
    std::string name;  // "USR1", "RTMINplus3": fit for a test's name
    int number = 0;
};

// HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, POLL, PWR,
// STKFLT and every real-time signal, SIGRTMIN to SIGRTMAX.
std::vector<named_signal> every_ending_signal();

// One of each kind: the keyboard's (INT), the terminal's (HUP), one for
// programs (USR1), a timer's (ALRM), the power's (PWR) and a real-time one.
std::vector<named_signal> one_ending_signal_of_each_kind();

// The name every_ending_signal gives sig; its number for any other.
std::string signal_name(int sig);

}  // namespace support
