// The standard streams as every program meets them. A descriptor that
// another program left non-blocking is waited for with poll(2), never
// taken as the end of the input or as an output that is gone. A standard
// descriptor closed at the start (process::start_program put /dev/null in
// its place) is an output that cannot be written. A reader that has gone
// (EPIPE) is past telling: that failure is not said.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/file.hpp"
#include "storage/result.hpp"

namespace front {

// Reads up to n bytes from fd, as read(2) does, but a read interrupted
// before it took anything is made again and no input yet is waited for.
ssize_t read_input(int fd, void* buf, std::size_t n);

// Writes text whole to fd (short writes continued, EINTR retried, no room
// yet waited for): 0, or the errno of the failure.
int write_output(int fd, std::string_view text);

// How messages and file handles name standard output.
inline constexpr const char* standard_output_name = "standard output";

// "standard output: REASON", for a write that failed with err.
std::string lost_output_text(int err);

// "PROGRAM: standard output: REASON" for a write that failed with err;
// nothing for EPIPE.
void say_lost_output(int err);

// Writes text to standard output; false, with the failure said, when it
// cannot.
bool tell(std::string_view text);

// A descriptor of its own on standard output, named standard_output_name,
// for a writer that takes a file: closing it leaves standard output open.
storage::result<storage::file> standard_output();

}  // namespace front
