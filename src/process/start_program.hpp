// What every program does first, before it opens any file.
#pragma once

namespace process {

enum class broken_pipe {
    ends_program,  // the default: `| head` ends the program
    is_an_error,   // ignored: a write to a closed pipe fails with EPIPE
};

// A file-size limit then fails a write with EFBIG, as a full disk would,
// instead of ending the program in the middle of it.
void start_program(broken_pipe pipe);

}  // namespace process
