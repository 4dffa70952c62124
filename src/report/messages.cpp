#include "report/messages.hpp"

#include <unistd.h>

#include <cstring>

#include "storage/write_in_full.hpp"

namespace report {

std::string what_happened(const storage::status& s) {
    std::string text = !s.path.empty() ? s.path : program_name;
    text += ": ";
    if (!s.is(storage::error_kind::failed_call)) return text + storage::refusal_text(s.kind);
    text += "cannot ";
    text += s.op;
    if (s.err != 0) {
        text += ": ";
        text += std::strerror(s.err);
    }
    return text;
}

void complain(std::string_view text) {
    std::string line = std::string(program_name) + ": ";
    line += text;
    line += '\n';
    // Standard error is unbuffered and the last word: what it cannot take is lost.
    (void)storage::write_to_screen(STDERR_FILENO, line);
}

}  // namespace report
