// The calls that read and set a terminal's mode, through one table, so
// that a test can make a terminal refuse a change. Production code never
// changes it.
#pragma once

#include <termios.h>

namespace console {

struct terminal_calls {
    int (*get_mode)(int fd, struct termios* mode);
    int (*set_mode)(int fd, int when, const struct termios* mode);
};

// The table in use; the real calls unless a test replaced entries.
terminal_calls& terminal_sys();

// The real calls, for a test that wraps them.
const terminal_calls& real_terminal_sys();

}  // namespace console
