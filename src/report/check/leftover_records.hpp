// A leftover transient file of a record file ("temp.txt" beside
// "bill1.txt", "cust.txt.new" beside "cust.txt") held against the file it
// stands beside. A deletion's leftover holds some of that file's records,
// in the file's order; a correction or an import cut short before its
// rename leaves records the file lacks. Their whole records are compared
// byte for byte, in two passes at most and in blocks, whatever their size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/file.hpp"
#include "storage/result.hpp"

namespace report {

enum class leftover_holds {
    nothing_more,  // every record of it is in the file, in the file's order
    more,          // a record of it is nowhere in the file
    // A record of it stands in the file only before one that came earlier
    // in it: no change of the program leaves a file so, and what else it
    // holds is not looked at.
    another_order,
};

struct record_file_view {
    storage::file* file;  // null when there is none
    std::uint64_t size;   // bytes; only whole records count
};

// Reads both files by position only, so their offsets stay where they are.
storage::result<leftover_holds> compare_leftover(record_file_view leftover, record_file_view beside,
                                                 std::size_t record_size);

}  // namespace report
