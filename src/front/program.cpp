/*
 * Keeps the program's name for the messages and the version text, and words the out-of-memory
 * complaint.
 */
#include "front/program.hpp"

#include <string>

#include "front/messages.hpp"

#ifndef TESSARIN_VERSION
#error "TESSARIN_VERSION names the release"
#endif

namespace front {
namespace {

// Only the pointer is kept, so the string given to start must last as long as messages are
// written.
const char* name_in_use = "tessarin";

}  // namespace

void start(const char* name, process::broken_pipe pipe) {
    // Set before start_program runs, so the name is already in place during it.
    name_in_use = name;
    process::start_program(pipe);
}

const char* program_name() {
    return name_in_use;
}

std::string version_text() {
    return std::string(name_in_use) + " (Tessarin) " TESSARIN_VERSION "\n";
}

void say_out_of_memory(std::string_view what) {
    if (what.empty()) {
        complain("out of memory");
        return;
    }
    std::string text(what);
    text += ": out of memory";
    complain(text);
}

}  // namespace front
