/*
 * Decides how a path is to be written from what is there now, and opens those written in place.
 * place_of inspects the path that follow_output_links arrives at; if that is left to the kernel,
 * place_through_kernel resolves the link with stat and realpath instead. A name found now may lead
 * elsewhere later, so open_stream checks again on the descriptor it opened.
 */
#include "storage/write_place.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "storage/output_links.hpp"
#include "storage/sys.hpp"

namespace storage {
namespace {

// Device and inode together identify a file whatever name led to it. If fstat fails, as when
// standard output is closed, nothing matches.
bool is_standard_output(const struct stat& st) {
    struct stat out {};
    return sys().fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev &&
           out.st_ino == st.st_ino;
}

struct free_deleter {
    void operator()(char* p) const { ::free(p); }
};

// A path through a link of the system's own, which only the kernel can
// follow: every link before it was allowed.
result<write_place> place_through_kernel(const std::string& path) {
    struct stat st {};
    if (sys().lstat(path.c_str(), &st) < 0) {
        if (errno == ENOENT) return {.value = {place_kind::new_file, path}};
        return {status::failure("look at", path, errno)};
    }
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        // Overwrites the link's own st, so the checks below judge what it leads to.
        if (sys().stat(path.c_str(), &st) < 0) {
            if (errno == ENOENT) return {status::refusal(error_kind::dangling_link, path)};
            return {status::failure("look at", path, errno)};
        }
        // Only a plain file needs its real name, to be replaced there; a stream is opened through
        // the link.
        if (S_ISREG(st.st_mode)) {
            std::unique_ptr<char, free_deleter> real(sys().realpath(path.c_str()));
            if (!real) return {status::failure("look at", path, errno)};
            target = real.get();
        }
    }
    // Comes before the type check: standard output redirected to a plain file would otherwise be
    // classed as plain_file.
    if (is_standard_output(st)) return {.value = {place_kind::standard_output, path}};
    if (!S_ISREG(st.st_mode)) return {.value = {place_kind::stream, path}};
    const file_identity identity{static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return {.value = {place_kind::plain_file, target, identity}};
}

}  // namespace

result<write_place> place_of(const std::string& path) {
    result<followed_path> followed = follow_output_links(path);
    if (!followed.ok()) return {followed.error};
    if (followed.value.left_to_kernel) return place_through_kernel(path);
    const std::string& target = followed.value.path;
    struct stat st {};
    if (sys().lstat(target.c_str(), &st) < 0) {
        if (errno == ENOENT) return {.value = {place_kind::new_file, target}};
        return {status::failure("look at", path, errno)};
    }
    if (is_standard_output(st)) return {.value = {place_kind::standard_output, target}};
    if (!S_ISREG(st.st_mode)) return {.value = {place_kind::stream, target}};
    // The mask drops the file type: 0100644 becomes 0644.
    const file_identity identity{static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return {.value = {place_kind::plain_file, target, identity}};
}

result<file> open_stream(const std::string& path) {
    // Without O_CREAT, a name that has vanished is an error, not a new file.
    result<file> opened = file::open(path.c_str(), O_WRONLY | O_NOCTTY, 0);
    if (!opened.ok()) return opened;
    struct stat st {};
    if (sys().fstat(opened.value.fd(), &st) < 0) return {status::failure("stat", path, errno)};
    // Written as it is, a plain file would keep the old bytes past the new ones.
    if (S_ISREG(st.st_mode)) return {status::refusal(error_kind::changed_at_open, path)};
    return opened;
}

}  // namespace storage
