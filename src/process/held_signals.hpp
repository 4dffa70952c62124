// The signals a person sends from the keyboard or a shutdown sends: Ctrl-C,
// Ctrl-\, hang-up, terminate and the terminal stop. The signal guard holds
// them back during a change; the terminal code restores its mode before
// any of them stops or ends the process.
#pragma once

#include <signal.h>

namespace process {

inline constexpr int held_signals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};

}  // namespace process
