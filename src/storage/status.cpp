/*
 * Puts a status into words for the operator. A refusal reads as the path followed by a fixed
 * phrase, a failed call as the operation, its path and the system's reason, the last two only when
 * they are set.
 */
#include "storage/status.hpp"

#include <cstring>

namespace storage {

const char* refusal_text(error_kind why) {
    switch (why) {
        case error_kind::not_plain_file:
            return "is not a plain file";
        case error_kind::register_file:
            return "is a file of the register, and no output is ever written there";
        case error_kind::shrank:
            return "shrank while read";
        case error_kind::dangling_link:
            return "is a link to a file that does not exist";
        case error_kind::untrusted_link:
            return "is a symbolic link made by another user (neither you, root nor the owner of "
                   "its folder) in a folder others may write: it is not followed";
        case error_kind::changed_at_open:
            return "was replaced by another kind of file while it was opened";
        case error_kind::none:
        case error_kind::failed_call:
            break;
    }
    return "";
}

std::string describe(const status& s) {
    if (s.ok()) return "ok";
    // This must come before op is read: a refusal carries a null op, from which no std::string can
    // be made.
    if (s.kind != error_kind::failed_call) return s.path + ' ' + refusal_text(s.kind);
    std::string text = s.op;
    if (!s.path.empty()) {
        text += ' ';
        text += s.path;
    }
    // With err 0 there is no errno to explain, so the text ends after the path.
    if (s.err != 0) {
        text += ": ";
        text += std::strerror(s.err);
    }
    return text;
}

}  // namespace storage
