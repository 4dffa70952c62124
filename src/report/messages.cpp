#include "report/messages.hpp"

#include <unistd.h>

#include <cstring>

#include "process/retry_on_eintr.hpp"

namespace report {

std::string what_happened(const storage::status& s) {
    std::string text = s.path != nullptr ? s.path : program_name;
    text += ": ";
    if (s.about_file) return text + s.op;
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
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t w = process::retry_on_eintr([&] { return ::write(STDERR_FILENO, p, left); });
        if (w <= 0) return;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

}  // namespace report
