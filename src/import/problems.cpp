/*
 * Sorts a sheet's problems by line and words them, up to said_of_a_kind of each kind, with the
 * rest summed up at the end.
 */
#include "import/problems.hpp"

#include <algorithm>
#include <map>

namespace import {

std::vector<std::string> problem_lines(const std::string& file, std::vector<problem> problems) {
    // Stable, so that problems on one line keep the order they were gathered in.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const problem& a, const problem& b) { return a.line < b.line; });
    std::map<problem_kind, std::size_t> said;
    std::map<problem_kind, std::size_t> unsaid;
    std::map<problem_kind, std::size_t> last_said_line;
    std::vector<std::string> lines;
    for (const problem& p : problems) {
        std::size_t& n = said[p.kind];
        // With 23 of a kind, n stops at 20 and unsaid reaches 3.
        if (n == said_of_a_kind) {
            ++unsaid[p.kind];
            continue;
        }
        ++n;
        last_said_line[p.kind] = p.line;
        lines.push_back(file + ":" + std::to_string(p.line) + ": " + p.what);
    }
    for (const auto& [kind, count] : unsaid) {
        lines.push_back(file + ": and " + std::to_string(count) +
                        " more of the same kind as line " + std::to_string(last_said_line[kind]));
    }
    return lines;
}

}  // namespace import
