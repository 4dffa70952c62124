#include "report/formats/output_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "process/start_program.hpp"
#include "storage/records.hpp"
#include "storage/write_place.hpp"

namespace report {
namespace {

struct identity {
    dev_t device;
    ino_t inode;
    bool operator==(const identity&) const = default;
};

identity identity_of(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The files at the register's names, by what they are, and by what links
// there lead to.
std::vector<identity> register_identities(const register_paths& reg) {
    std::vector<identity> found;
    for (const storage::register_entry& e : storage::register_table) {
        const char* path = reg.of(e.file).c_str();
        struct stat st {};
        if (::lstat(path, &st) == 0) found.push_back(identity_of(st));
        if (::stat(path, &st) == 0) found.push_back(identity_of(st));
    }
    return found;
}

bool is_register_name(std::string_view name) {
    for (const storage::register_entry& e : storage::register_table) {
        if (name == e.name) return true;
    }
    return false;
}

// Whether path names a file of the register: one there now (by any link or
// second name), or the register's own name of one that is not there yet.
bool leads_to_register(const std::string& path, const register_paths& reg) {
    const std::vector<identity> own = register_identities(reg);
    struct stat st {};
    for (bool follow : {false, true}) {
        if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
            for (const identity& id : own) {
                if (id == identity_of(st)) return true;
            }
        }
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = storage::folder_of(path);
    const std::string_view name =
        slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    struct stat folder_st {};
    struct stat register_st {};
    return is_register_name(name) && ::stat(folder.c_str(), &folder_st) == 0 &&
           ::stat(reg.folder(), &register_st) == 0 &&
           identity_of(folder_st) == identity_of(register_st);
}

}  // namespace

storage::status output_target::open_standard_output() {
    // Closed when the program started: /dev/null stands in for it.
    if (process::closed_at_start(STDOUT_FILENO))
        return storage::status::failure("write to", "standard output", EBADF);
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return storage::status::failure("write to", "standard output", errno);
    stream_ = storage::file(fd, "standard output");
    return storage::status::success();
}

storage::status output_target::open_file(const std::string& path, const register_paths& reg) {
    if (leads_to_register(path, reg)) {
        return storage::status::refusal(storage::error_kind::register_file, path);
    }
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return place.error;
    switch (place.value.kind) {
        case storage::place_kind::standard_output:
            return open_standard_output();
        case storage::place_kind::stream: {
            storage::result<storage::file> opened = storage::open_stream(path);
            if (!opened.ok()) return opened.error;
            stream_ = std::move(opened.value);
            return storage::status::success();
        }
        case storage::place_kind::plain_file:
            replaced_ = place.value.identity;
            break;
        case storage::place_kind::new_file:
            break;
    }
    replacing_ = true;
    return replacement_.begin_beside(place.value.path);
}

storage::status output_target::commit() {
    if (replacing_) return replacement_.commit(replaced_);
    return stream_.close();
}

}  // namespace report
