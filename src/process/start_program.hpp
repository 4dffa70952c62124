// What every program does first, before it opens any file.
#pragma once

namespace process {

enum class broken_pipe {
    ends_program,  // the default: `| head` ends the program
    is_an_error,   // ignored: a write to a closed pipe fails with EPIPE
};

// A standard descriptor (0, 1 or 2) that is closed is opened on /dev/null,
// so that no file the program opens takes its number. A file-size limit
// fails a write with EFBIG, as a full disk would, instead of ending the
// program in the middle of it.
void start_program(broken_pipe pipe);

// Whether start_program found the standard descriptor fd closed.
bool closed_at_start(int fd);

}  // namespace process
