/*
 * Parses the call log into records, then classifies each record by its operation name alone,
 * except that fstat also depends on the path.
 */
#include "seam_log.hpp"

#include <fstream>
#include <sstream>

namespace fault {

std::vector<seam_call> read_seam_log(const std::string& log_path) {
    std::vector<seam_call> calls;
    // A log that cannot be opened gives an empty list, not an error.
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        seam_call c;
        fields >> c.index >> c.op;
        // Takes the rest of the line, spaces included, so "7 rename a b" yields the path "a b".
        std::getline(fields >> std::ws, c.path);
        calls.push_back(c);
    }
    return calls;
}

std::string describe(const seam_call& call) {
    return std::to_string(call.index) + " " + call.op + " " + call.path;
}

std::vector<std::string> kinds_for(const seam_call& call) {
    std::vector<std::string> kinds = {"fail", "kill-after"};
    const std::string& op = call.op;
    // The ifs add up: a write ends with fail, kill-after, zero, short, torn, eintr.
    if (op == "write") kinds.insert(kinds.end(), {"zero", "short", "torn"});
    if (op == "read" || op == "pread") kinds.push_back("short");
    if (op == "open" || op == "read" || op == "pread" || op == "write" || op == "fsync" ||
        op == "ftruncate" || op == "fchmod" || op == "close" || op == "flock") {
        kinds.push_back("eintr");
    }
    return kinds;
}

bool is_look(const seam_call& call) {
    static const char* const looks[] = {"stat",     "lstat",  "fstatat", "readlink", "readlinkat",
                                        "realpath", "access", "fcntl",   "getcwd"};
    for (const char* op : looks) {
        if (call.op == op) return true;
    }
    // Kept out of the table because the path decides here.
    return call.op == "fstat" && call.path.starts_with("standard ");
}

}  // namespace fault
