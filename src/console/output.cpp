#include "console/output.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "storage/write_all.hpp"

namespace console {

void output::write(std::string_view text) {
    while (!text.empty()) {
        if (used_ == sizeof buf_) flush();
        if (broken_) return;
        std::size_t n = std::min(text.size(), sizeof buf_ - used_);
        std::memcpy(buf_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void output::print(const char* format, ...) {
    // Long enough for any %d, %f of a float's range, or a 20-byte name.
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) write({text, std::min(static_cast<std::size_t>(n), sizeof text - 1)});
}

void output::flush() {
    const std::size_t used = std::exchange(used_, 0);
    if (broken_ || used == 0) return;
    // Nobody reads the screen any more when it fails; the work goes on.
    if (storage::write_text(fd_, {buf_, used}) != 0) broken_ = true;
}

output& out() {
    static output standard_output(STDOUT_FILENO);
    return standard_output;
}

}  // namespace console
