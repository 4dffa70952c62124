// The signals that end the program from outside: every signal from 1 to
// SIGRTMAX whose default action ends a process, but those that cannot be
// caught (SIGKILL, SIGSTOP), those that mean a fault of the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), SIGXFSZ
// (ignored, so that a file-size limit fails a write instead) and SIGPIPE
// (each program decides about it). The real-time signals are SIGRTMIN to
// SIGRTMAX: the C library keeps those below SIGRTMIN for itself.
//
// The one list used by the signal guard, the terminal code and every
// temporary file: each holds them back, gives the terminal back or removes
// its file before one of them ends the program.
#pragma once

#include <signal.h>

#include <span>

namespace process {

// In increasing order. The first call must not be made in a signal handler
// (start_program makes it).
std::span<const int> ending_signals();

// The same signals as a set.
sigset_t ending_signal_set();

}  // namespace process
