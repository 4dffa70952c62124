// The result of a file operation: ok, or which operation failed on which
// file and with which errno, or why a file was refused as it is. Callers
// decide what the operator is told.
#pragma once

#include <string>
#include <utility>

namespace storage {

enum class error_kind : unsigned char {
    none,
    failed_call,      // op failed on path, err says why (0: no errno)
    not_plain_file,   // a link, FIFO, device, socket or directory at a data file's name
    register_file,    // a file of the register offered as a program's output
    shrank,           // the file got shorter while it was read
    dangling_link,    // a link to nothing, offered as a place to write
    untrusted_link,   // a link on the way to a place to write that another user may have planted
    changed_at_open,  // another kind of file took the name's place while it was opened
};

struct [[nodiscard]] status {
    error_kind kind = error_kind::none;
    const char* op = nullptr;  // the failed operation, e.g. "write"; always a literal
    std::string path;          // the file it was done on, or that was refused
    int err = 0;

    bool ok() const { return kind == error_kind::none; }
    bool is(error_kind k) const { return kind == k; }
    static status success() { return {}; }
    static status failure(const char* op, std::string path, int err) {
        return {error_kind::failed_call, op, std::move(path), err};
    }
    // A file the program will not use as it is: "cust.txt is not a plain file".
    static status refusal(error_kind why, std::string path) {
        return {why, nullptr, std::move(path), 0};
    }
};

// What a refusal says of its file: "is not a plain file".
const char* refusal_text(error_kind why);

// "write bill1.txt: No space left on device", "bi.txt is not a plain file":
// the menu's words, inside its "Error!" texts. The other programs put a
// status their one way (front/messages.hpp).
std::string describe(const status& s);

}  // namespace storage
