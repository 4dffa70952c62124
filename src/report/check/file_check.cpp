/*
 * Looks at a file's link count, group and mode as the snapshot holds them, not at its records.
 * check_file_itself runs the three checks in turn; none depends on another and each adds at most
 * one finding, so one file may get three. The group check needs the group that shares the folder
 * and is left out without it. Remedies are shell commands given as text, and nothing here runs
 * them.
 */
#include "report/check/file_check.hpp"

#include <grp.h>
#include <sys/stat.h>

#include <cinttypes>
#include <string>
#include <vector>

#include "report/check/quoting.hpp"
#include "report/check/remedies.hpp"

namespace report {
namespace {

// A group by its name, or its number when it has none here.
std::string group_word(gid_t group) {
    // Null means no such group or a failed lookup, and the number serves for both, as chgrp takes
    // it too. A later getgrgid may overwrite this result, so the name is returned as a string.
    const struct group* g = ::getgrgid(group);
    if (g != nullptr && g->gr_name != nullptr) return shell_word(g->gr_name);
    return std::to_string(group);
}

void check_names(findings& found, const snapshot_file& f) {
    if (f.names <= 1) return;
    // The copy is a new file, and mv puts it in place of this name alone, so the other links keep
    // the old one; && keeps a failed copy from replacing anything.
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
    constexpr mode_t group_rw = S_IRGRP | S_IWGRP;
    const bool other_group = f.group != group;
    // Both bits must be set: mode 0640 leaves 0040 of 0060, so the group can read but is still
    // shut out.
    const bool shut = (f.mode & group_rw) != group_rw;
    if (!other_group && !shut) return;
    const std::string folder_group = group_word(group);
    const std::string file = shell_word(f.path);
    std::string problem = "the folder's group " + folder_group + " may not read and write it (";
    if (other_group) problem += "its group is " + group_word(f.group) + ", ";
    problem += finding_text("mode %04o)", static_cast<unsigned>(f.mode));
    std::string remedy = "a clerk of the group is shut out by it: `";
    if (other_group) remedy += "chgrp " + folder_group + " " + file;
    // Joined by && so that a failed chgrp does not let chmod open the file to the old group.
    if (other_group && shut) remedy += " && ";
    if (shut) remedy += "chmod g+rw " + file;
    remedy += "` (its owner or root)";
    found.add(f.path, finding_kind::group_access, problem, remedy);
}

// "set-user-ID, set-group-ID and execute", for the bits of mode that no
// data file has.
std::vector<const char*> program_bit_kinds(mode_t mode) {
    // The three execute bits share one entry, so 0755 gives the single name "execute" and the
    // singular "bit".
    const struct {
        mode_t bits;
        const char* name;
    } kinds[] = {{S_ISUID, "set-user-ID"},
                 {S_ISGID, "set-group-ID"},
                 {S_ISVTX, "sticky"},
                 {S_IXUSR | S_IXGRP | S_IXOTH, "execute"}};
    std::vector<const char*> names;
    for (const auto& k : kinds) {
        if ((mode & k.bits) != 0) names.push_back(k.name);
    }
    return names;
}

std::string program_bit_names(const std::vector<const char*>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text + (names.size() > 1 ? " bits" : " bit");
}

// Another user may have made a program of a data file that a clerk's change
// once gave to that clerk.
void check_program_bits(findings& found, const snapshot_file& f) {
    // Must stay the union of the bits in program_bit_kinds: a bit found only here would reach the
    // finding without a name.
    constexpr mode_t program_bits = S_ISUID | S_ISGID | S_ISVTX | S_IXUSR | S_IXGRP | S_IXOTH;
    if ((f.mode & program_bits) == 0) return;
    const std::vector<const char*> kinds = program_bit_kinds(f.mode);
    found.add(f.path, finding_kind::program_bits,
              finding_text("has mode %04o: ", static_cast<unsigned>(f.mode)) +
                  program_bit_names(kinds) + ", which a data file never has",
              std::string(kinds.size() > 1 ? "whoever set them" : "whoever set it") +
                  " may mean it to run as a program: `chmod a-xst " + shell_word(f.path) +
                  "` (its owner or root)");
}

}  // namespace

void check_file_itself(findings& found, const snapshot_file& f, std::optional<gid_t> shared_by) {
    check_names(found, f);
    if (shared_by) check_group(found, f, *shared_by);
    check_program_bits(found, f);
}

}  // namespace report
