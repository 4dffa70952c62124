// What every program of Tessarin is at its edges: its name, the exit
// statuses they all share, the start each main makes, its version text,
// and memory that cannot be had, said one way.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "process/start_program.hpp"

namespace front {

inline constexpr int exit_done = 0;
// Refused or failed; said on standard error.
inline constexpr int exit_failed = 1;
// A wrong command line, or an output the program must never write.
inline constexpr int exit_usage = 2;

// Names the program for every message it writes, then makes the start of
// process::start_program.
void start(const char* name, process::broken_pipe pipe);

// The name start was given ("tessarin" before).
const char* program_name();

// "tessarin-report (Tessarin) 1.0.0" and a line end.
std::string version_text();

// "PROGRAM: WHAT: out of memory" on standard error ("PROGRAM: out of
// memory" when what is empty).
void say_out_of_memory(std::string_view what);

// Runs work, which returns an exit status. Memory it cannot have ends it
// as any other failure: said, status 1, never an abort. What work holds is
// let go on the way out (a temporary file is removed).
template <class Work>
int with_memory_said(std::string_view what, Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        say_out_of_memory(what);
        return exit_failed;
    }
}

}  // namespace front
