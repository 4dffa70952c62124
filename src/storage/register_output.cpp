/*
 * Tells whether a path or an open descriptor leads to a file of the register, and turns standard
 * streams away from one. Two kinds of test are joined: device and inode are compared with the
 * files now in the scope's folder, and the last part of the name is looked up in the register's
 * table together with its folder. The first finds a file under another name, the second also a
 * name where no file stands yet. A failed stat, lstat, readlink or realpath here just means that
 * its test finds no match.
 */
#include "storage/register_output.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "storage/file.hpp"
#include "storage/records.hpp"
#include "storage/sys.hpp"
#include "storage/write_in_full.hpp"

namespace storage {
namespace {

// Inode numbers repeat from one file system to another, so only the pair tells files apart.
struct identity {
    dev_t device;
    ino_t inode;
    bool operator==(const identity&) const = default;
};

identity identity_of(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// An empty dir gives the bare name: "" and "cust.txt" make "cust.txt", not "/cust.txt", which
// would be in the root folder.
std::string in_folder(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

// The result points into path and must not outlive it. A path ending in a slash gives an empty
// name, which matches no entry of the table.
std::string_view last_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_register_name(std::string_view name) {
    for (const register_entry& e : register_table) {
        if (name == e.name) return true;
    }
    return false;
}

// stat follows links, so two spellings of one folder compare equal. If either cannot be looked at,
// the answer is false.
bool same_folder(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return sys().stat(a.c_str(), &sa) == 0 && sys().stat(b.c_str(), &sb) == 0 &&
           identity_of(sa) == identity_of(sb);
}

struct free_deleter {
    void operator()(char* p) const { ::free(p); }
};

// Whether name in dir is a register's: in the scope's folder, or in any
// folder that holds a register.
bool register_name_in(const std::string& dir, std::string_view name, const register_scope& scope) {
    // Comparing names costs no system call, so it comes before the tests that look at folders.
    if (!is_register_name(name)) return false;
    // An empty folder means the current one, but stat fails on an empty path, hence ".".
    if (scope.folder && same_folder(dir, scope.folder->empty() ? "." : *scope.folder)) return true;
    return scope.names_anywhere && holds_register(dir);
}

// The file at each register path of the scope's folder, both as the name
// itself and as what a link there leads to.
struct register_file_identity {
    std::string path;
    identity id;
};

std::vector<register_file_identity> files_of(const std::string& folder) {
    std::vector<register_file_identity> found;
    for (const register_entry& e : register_table) {
        std::string path = in_folder(folder, e.name);
        struct stat st {};
        // A plain file is listed twice with the same identity, which does no harm because the
        // first match is taken. A link is listed once as itself and once as its target; a dangling
        // one only as itself.
        if (sys().lstat(path.c_str(), &st) == 0) found.push_back({path, identity_of(st)});
        if (sys().stat(path.c_str(), &st) == 0) found.push_back({path, identity_of(st)});
    }
    return found;
}

std::optional<std::string> register_path_of(const struct stat& st, const std::string& folder) {
    for (const register_file_identity& f : files_of(folder)) {
        if (f.id == identity_of(st)) return f.path;
    }
    return std::nullopt;
}

// The name the system gives the file open at fd, when it has one.
std::optional<std::string> name_of_open_file(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, 4096> name{};
    const ssize_t n = sys().readlink(link.c_str(), name.data(), name.size());
    // readlink cuts a long name without an error and adds no zero, so a full buffer may hold only
    // part of the name and is not used. Pipes and sockets have names that do not start with a
    // slash.
    if (n <= 0 || static_cast<std::size_t>(n) >= name.size() || name[0] != '/') return std::nullopt;
    return std::string(name.data(), static_cast<std::size_t>(n));
}

}  // namespace

bool holds_register(const std::string& folder) {
    for (const register_entry& e : register_table) {
        // A transient file or an edit mark alone does not make a folder count as holding a
        // register.
        if (is_data_file(e) && something_at(in_folder(folder, e.name).c_str())) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> register_file_at(const std::string& path, const register_scope& scope) {
    if (scope.folder) {
        struct stat st {};
        for (bool follow : {false, true}) {
            if ((follow ? sys().stat(path.c_str(), &st) : sys().lstat(path.c_str(), &st)) == 0 &&
                register_path_of(st, *scope.folder)) {
                return path;
            }
        }
    }
    // This catches a register name not yet taken, where both calls above fail because nothing is
    // there.
    if (register_name_in(folder_of(path), last_name(path), scope)) return path;
    // Where links on the way lead.
    std::unique_ptr<char, free_deleter> real(sys().realpath(path.c_str()));
    if (real && register_name_in(folder_of(real.get()), last_name(real.get()), scope)) return path;
    return std::nullopt;
}

std::optional<std::string> register_file_behind(int fd, const register_scope& scope) {
    struct stat st {};
    // Only a plain file can be changed by what is written to it.
    if (sys().fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (scope.folder) {
        if (std::optional<std::string> path = register_path_of(st, *scope.folder)) return path;
    }
    // The scope's own folder has been compared by identity already, so the name matters only for
    // registers elsewhere.
    if (!scope.names_anywhere) return std::nullopt;
    std::optional<std::string> name = name_of_open_file(fd);
    if (name && register_name_in(folder_of(*name), last_name(*name), scope)) return name;
    return std::nullopt;
}

// When both streams are register files nothing is written, and the returned true is the only sign
// of the refusal.
bool refuse_streams_onto_register(std::string_view program, const register_scope& scope,
                                  refusal_fallback fallback) {
    const std::optional<std::string> out = register_file_behind(STDOUT_FILENO, scope);
    const std::optional<std::string> err = register_file_behind(STDERR_FILENO, scope);
    if (!out && !err) return false;
    std::string text(program);
    text += out ? ": standard output is " + *out : ": standard error is " + *err;
    text += ", a file of the register, and no output is ever written there\n";
    // The last word: what the stream cannot take is lost.
    if (!err) {
        (void)write_to_screen(STDERR_FILENO, text);
    } else if (!out && fallback == refusal_fallback::standard_output) {
        (void)write_to_screen(STDOUT_FILENO, text);
    }
    return true;
}

}  // namespace storage
