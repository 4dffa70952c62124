/*
 * Reads, prints and sets a file's mode, owner and group, and finds ids without an account; a
 * failed file call throws with its errno text.
 */
#include "file_identity.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "failure.hpp"

namespace support {

void PrintTo(const file_identity& id, std::ostream* os) {
    *os << "mode " << std::oct << id.mode << std::dec << ", owner " << id.owner << ", group "
        << id.group;
}

file_identity identity_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail_errno("cannot look at " + path);
    // The mask drops the file type bits: 0100640 becomes 0640.
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

id_t unnamed_id(unsigned n) {
    static std::mutex guard;
    static std::vector<id_t> found;
    const std::lock_guard<std::mutex> lock(guard);
    // Ids found earlier are kept, so a later call resumes after the last one; n counts from 0, so
    // n = 2 needs three entries.
    for (id_t id = found.empty() ? 61000 : found.back() + 1; found.size() <= n; ++id) {
        if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr) found.push_back(id);
    }
    return found[n];
}

void give_identity(const std::string& path, const file_identity& id) {
    if (::chown(path.c_str(), id.owner, id.group) != 0) fail_errno("cannot chown " + path);
    if (::chmod(path.c_str(), id.mode) != 0) fail_errno("cannot chmod " + path);
}

}  // namespace support
