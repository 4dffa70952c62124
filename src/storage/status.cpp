#include "storage/status.hpp"

#include <cstring>

namespace storage {

std::string describe(const status& s) {
    if (s.ok()) return "ok";
    if (s.about_file) return std::string(s.path) + ' ' + s.op;
    std::string text = s.op;
    if (s.path != nullptr) {
        text += ' ';
        text += s.path;
    }
    if (s.err != 0) {
        text += ": ";
        text += std::strerror(s.err);
    }
    return text;
}

}  // namespace storage
