// The result of a file operation: ok, or which operation failed on which
// file and with which errno. Callers decide what the operator is told.
#pragma once

#include <string>

namespace storage {

struct [[nodiscard]] status {
    const char* op = nullptr;    // failing operation, e.g. "write"; null when ok
    const char* path = nullptr;  // file it was done on
    int err = 0;                 // errno, or 0 for a failure that has none
    bool about_file = false;     // op says what is wrong with the file itself

    bool ok() const { return op == nullptr; }
    static status success() { return {}; }
    static status failure(const char* op, const char* path, int err) { return {op, path, err}; }
    // A file the program will not use as it is: "cust.txt is not a plain file".
    static status refusal(const char* what, const char* path) { return {what, path, 0, true}; }
};

// "write bill1.txt: No space left on device", "bi.txt is not a plain file"
std::string describe(const status& s);

}  // namespace storage
