// The runs whose every file system call the fault tests break, one at a
// time: each menu action that changes files, against each kind of folder it
// can meet. A scenario states the folder before, what is typed, and what a
// successful run must leave and say.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace fault {

using file_map = support::folder_snapshot;

enum class action { add_customer, generate_bill, delete_bill };

struct scenario {
    std::string name;
    action what;
    file_map before;
    std::string keys;          // typed after the login; the input then ends
    file_map after;            // what a successful run leaves
    std::string confirmation;  // all a successful run says about its work
    std::string record_file;   // the record file the action writes
    std::string counter_file;  // the counter it advances, if any
    std::int32_t number = 0;   // the number a successful run issues (0: none)
};

const std::vector<scenario>& all_scenarios();

// Files the program creates for a moment and removes again.
using support::is_transient;

inline void PrintTo(const scenario& s, std::ostream* os) {
    *os << s.name;
}

}  // namespace fault
