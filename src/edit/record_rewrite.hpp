// Replaces a record file whole with its whole records, some of them changed
// or left out, through the one whole-file writer: the name holds either all
// the old records or all the new ones. A partial record at the end (an
// append cut short, never confirmed) is not copied.
#pragma once

#include <cstddef>
#include <functional>

#include "storage/status.hpp"

namespace edit {

// Changes one record image in place; false leaves it out.
using record_change = std::function<bool(unsigned char* image)>;

// A record added to the file: before the first record (as changed) that
// goes_before says it precedes, else at the end.
struct record_insert {
    const unsigned char* image;
    std::function<bool(const unsigned char* image)> goes_before;
};

struct rewrite_outcome {
    storage::status error = storage::status::success();
    bool replaced = false;  // the new file took the old one's name
};

// The file keeps its owner (where this process may set it), group and
// permission bits. When replaced is false the file is exactly as it was;
// when it is true but the error is set, the folder flush failed.
rewrite_outcome rewrite_records(const char* path, const char* temp, std::size_t record_size,
                                const record_change& change, const record_insert* insert = nullptr);

// Opens path for writing and closes it again: a file this process may not
// write is not replaced either, and is found out before anything changes.
[[nodiscard]] storage::status check_writable(const char* path);

}  // namespace edit
