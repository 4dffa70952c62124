/*
 * Writes finished settings text to the place a path leads to, and tells beforehand whether that
 * looks possible. storage::place_of sorts the path into standard output, a stream, an old plain
 * file or a new one; the first two are written directly, the other two through a replacement begun
 * beside the target and renamed at commit. A failure comes back as false with the reason in error.
 * replace_file looks the place up again instead of relying on what output_possible found, because
 * the path may lead elsewhere by then.
 */
#include "settings_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "process/start_program.hpp"
#include "programs/tessarin-passwd/settings_identity.hpp"
#include "storage/file.hpp"
#include "storage/whole_file.hpp"
#include "storage/write_place.hpp"

namespace passwd {
namespace {

// Both overloads return false, so a caller can fill in error and leave in one statement.
bool fail(std::string& error, const std::string& what, int errnum) {
    error = what + ": " + std::strerror(errnum);
    return false;
}

bool fail(std::string& error, const storage::status& s) {
    error = s.is(storage::error_kind::failed_call) ? "cannot " + storage::describe(s)
                                                   : storage::describe(s);
    return false;
}

// Takes the file over and closes it here, because some write errors show up only at close. After a
// failed write the close is skipped, so the first error is the one reported.
bool write_stream(storage::file out, std::string_view text, std::string& error) {
    storage::status s = out.write_all(text.data(), text.size());
    if (s.ok()) s = out.close();
    return s.ok() || fail(error, s);
}

// A new file has no identity to keep, so identity_for gets nothing for it.
std::optional<storage::file_identity> old_file(const storage::write_place& place) {
    if (place.kind != storage::place_kind::plain_file) return std::nullopt;
    return place.identity;
}

// The old file's owner (as root) and group go first: changing them may
// clear set-id bits.
bool write_whole(const storage::write_place& place, std::string_view text, std::string& error,
                 std::string& notice) {
    const std::string& path = place.path;
    const settings_identity kept = identity_for(path, old_file(place), ::geteuid());
    storage::whole_file replacement;
    // Beside the target, so that the rename stays within one file system; it cannot cross from one
    // to another.
    if (storage::status s = replacement.begin_beside(path); !s.ok()) return fail(error, s);
    if (storage::status s = replacement.out().set_owner(kept.owner, kept.group); !s.ok()) {
        return fail(error,
                    "cannot keep the group " + std::to_string(kept.group) + " of " + path + "; " +
                        path + " is unchanged",
                    s.err);
    }
    storage::status s = replacement.write(text);
    if (s.ok()) s = replacement.commit_with_bits(kept.mode);
    if (s.ok()) {
        // Handed out only on success: a remark about the new file's identity would mislead if
        // nothing had been replaced.
        notice = kept.notice;
        return true;
    }
    // After the rename the new text is already in place although a later step failed, so the
    // message must not say that the file is unchanged.
    if (replacement.renamed()) {
        return fail(error, path + " was written, but its folder could not be written to disk",
                    s.err);
    }
    fail(error, s);
    // Only an old file can be called unchanged; in place of a new one there was nothing before.
    if (place.kind == storage::place_kind::plain_file) error += "; " + path + " is unchanged";
    return false;
}

}  // namespace

bool output_possible(const std::string& path, std::string& error) {
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return fail(error, place.error);
    const storage::place_kind kind = place.value.kind;
    // These are written as they are, so no folder has to take a new file. Whether a stream opens
    // is learned only in replace_file.
    if (kind == storage::place_kind::stream || kind == storage::place_kind::standard_output) {
        return true;
    }
    const std::string folder = storage::folder_of(place.value.path);
    // The folder's permissions count, not the old file's: a replacement is a new entry there,
    // which needs write and search permission. An old file of mode 0400 in a writable folder
    // therefore passes.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    return fail(error, "cannot make a file in " + folder, errno);
}

bool write_to_standard_output(std::string_view text, std::string& error) {
    // Closed when the program started: /dev/null stands in for it.
    if (process::closed_at_start(STDOUT_FILENO))
        return fail(error, "the settings could not be written to standard output", EBADF);
    // A copy of the descriptor, so that standard output stays open.
    storage::file out(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), "standard output");
    if (!out.is_open()) {
        return fail(error, "the settings could not be written to standard output", errno);
    }
    storage::status s = out.write_all(text.data(), text.size());
    if (s.ok()) s = out.close();
    if (s.ok()) return true;
    return fail(error, "the settings could not be written to standard output", s.err);
}

bool replace_file(const std::string& path, std::string_view text, std::string& error,
                  std::string& notice) {
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return fail(error, place.error);
    switch (place.value.kind) {
        case storage::place_kind::standard_output:
            return write_to_standard_output(text, error);
        case storage::place_kind::stream: {
            storage::result<storage::file> opened = storage::open_stream(place.value.path);
            if (!opened.ok()) return fail(error, opened.error);
            return write_stream(std::move(opened.value), text, error);
        }
        case storage::place_kind::plain_file:
        case storage::place_kind::new_file:
            break;
    }
    return write_whole(place.value, text, error, notice);
}

}  // namespace passwd
