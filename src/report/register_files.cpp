#include "report/register_files.hpp"

#include <sys/stat.h>

#include "storage/records.hpp"

namespace report {

std::optional<std::string> register_file_at(int fd, const register_paths& reg) {
    struct stat open_file {};
    // Only a plain file can be changed by what is written to it.
    if (::fstat(fd, &open_file) < 0 || !S_ISREG(open_file.st_mode)) return std::nullopt;
    for (const storage::register_entry& e : storage::register_table) {
        const std::string& path = reg.of(e.file);
        struct stat st {};
        // stat follows a link at the name to the file it leads to.
        if (::stat(path.c_str(), &st) == 0 && st.st_dev == open_file.st_dev &&
            st.st_ino == open_file.st_ino) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace report
