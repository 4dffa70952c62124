/*
 * Looks at a data file's link count, group and mode as the snapshot holds them, and adds at most
 * one finding for each of two questions: whether the file has other names, and whether the
 * folder's group can use it. check_file_itself asks both, the second just when it is given a
 * group. The remedies hold shell commands for the user to run.
 */
#include "report/check/file_check.hpp"

#include <grp.h>
#include <sys/stat.h>

#include <cinttypes>
#include <string>

#include "report/check/quoting.hpp"
#include "report/check/remedies.hpp"

namespace report {
namespace {

// A group by its name, or its number when it has none here.
std::string group_word(gid_t group) {
    // getgrgid may reuse its result on the next call; a string is returned, so check_group can
    // name two groups in one finding.
    const struct group* g = ::getgrgid(group);
    if (g != nullptr && g->gr_name != nullptr) return shell_word(g->gr_name);
    return std::to_string(group);
}

void check_names(findings& found, const snapshot_file& f) {
    if (f.names <= 1) return;
    // The remedy renames a copy over this name, so the other names keep the old file.
    found.add(f.path, finding_kind::more_names,
              finding_text("has %" PRIu64
                           " names (hard links): an append reaches the other names too, but a "
                           "deletion or a new number gives this name a new file and leaves them "
                           "behind",
                           f.names),
              "give it a file of its own: " +
                  under_lock(found.words(), "cp -p %F %F.own && mv %F.own %F", f.path));
}

void check_group(findings& found, const snapshot_file& f, gid_t group) {
    // Both bits are needed: mode 0640 has only the read bit of the two, so it counts as shut.
    constexpr mode_t group_rw = S_IRGRP | S_IWGRP;
    const bool other_group = f.group != group;
    const bool shut = (f.mode & group_rw) != group_rw;
    if (!other_group && !shut) return;
    const std::string folder_group = group_word(group);
    const std::string file = shell_word(f.path);
    std::string problem = "the folder's group " + folder_group + " may not read and write it (";
    if (other_group) problem += "its group is " + group_word(f.group) + ", ";
    problem += finding_text("mode %04o)", static_cast<unsigned>(f.mode));
    std::string remedy = "a clerk of the group is shut out by it: `";
    if (other_group) remedy += "chgrp " + folder_group + " " + file;
    if (other_group && shut) remedy += " && ";
    if (shut) remedy += "chmod g+rw " + file;
    remedy += "` (its owner or root)";
    found.add(f.path, finding_kind::group_access, problem, remedy);
}

}  // namespace

void check_file_itself(findings& found, const snapshot_file& f, std::optional<gid_t> shared_by) {
    check_names(found, f);
    if (shared_by) check_group(found, f, *shared_by);
}

}  // namespace report
