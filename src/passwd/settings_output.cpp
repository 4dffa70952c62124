/*
 * Writes the settings text to wherever a name leads: straight into a stream or standard output,
 * or, for a plain or new file, into a replacement made beside it and then renamed into place. Both
 * entry points sort the name with place_of: output_possible only checks, and replace_file judges
 * the name afresh when it writes. A failure comes back as false with the operator's message in
 * error.
 */
#include "passwd/settings_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "front/messages.hpp"
#include "front/streams.hpp"
#include "passwd/settings_identity.hpp"
#include "storage/file.hpp"
#include "storage/sys.hpp"
#include "storage/whole_file.hpp"
#include "storage/write_place.hpp"

namespace passwd {
namespace {

// The result is false in every case, so a caller can set the message and give up in one return.
bool fail(std::string& error, const storage::status& s, std::string_view not_done) {
    error = front::fault_text(s);
    if (!not_done.empty()) error += "; " + std::string(not_done);
    return false;
}

// Takes over the stream and closes it. The close is checked too, since a write error may show only
// then. The message doesn't say what was left, as part of the text may already be out.
bool write_stream(storage::file out, std::string_view text, std::string& error) {
    storage::status s = out.write_all(text.data(), text.size());
    if (s.ok()) s = out.close();
    if (s.ok()) return true;
    if (s.path == front::standard_output_name) {
        error = front::lost_output_text(s.err);
        return false;
    }
    return fail(error, s, "");
}

// Nothing for a new file, so identity_for falls back on mode 0600 with owner and group as made.
std::optional<storage::file_identity> old_file(const storage::write_place& place) {
    if (place.kind != storage::place_kind::plain_file) return std::nullopt;
    return place.identity;
}

// The old file's owner (as root) and group go first: changing them may
// clear set-id bits. Messages name the file as given, not where a link
// leads.
bool write_whole(const std::string& given, const storage::write_place& place, std::string_view text,
                 std::string& error, std::string& notice) {
    // An old mode of 0664, for example, is refused for its group write bit and becomes 0640, with
    // a notice.
    const settings_identity kept = identity_for(given, old_file(place), ::geteuid());
    const std::string left = front::output_left(given, old_file(place).has_value());
    storage::whole_file replacement;
    if (storage::status s = replacement.begin_beside(place.path); !s.ok()) {
        return fail(error, front::named(s, given), left);
    }
    if (storage::status s = replacement.out().set_owner(kept.owner, kept.group); !s.ok()) {
        error = given + ": cannot keep its group " + std::to_string(kept.group) + ": " +
                std::strerror(s.err) + "; " + left;
        return false;
    }
    storage::status s = replacement.write(text);
    if (s.ok()) s = replacement.commit_with_bits(kept.mode);
    if (s.ok()) {
        // Handed out only after the commit, because it says the file now has the new mode.
        notice = kept.notice;
        return true;
    }
    // After the rename the new settings are already in place, so the message must not say the old
    // file is left.
    if (replacement.renamed()) return fail(error, front::named(s, given), front::not_lasting);
    return fail(error, front::named(s, given), left);
}

}  // namespace

bool output_possible(const std::string& path, std::string& error) {
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return fail(error, place.error, front::nothing_written);
    const storage::place_kind kind = place.value.kind;
    if (kind == storage::place_kind::stream || kind == storage::place_kind::standard_output) {
        return true;
    }
    const std::string folder = storage::folder_of(place.value.path);
    // The replacement is made in the folder, so the folder's permissions count here, not the old
    // file's.
    if (storage::sys().access(folder.c_str(), W_OK | X_OK) == 0) return true;
    return fail(error, storage::status::failure("make a file in its folder", path, errno),
                front::nothing_written);
}

bool replace_file(const std::string& path, std::string_view text, std::string& error,
                  std::string& notice) {
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return fail(error, place.error, front::nothing_written);
    switch (place.value.kind) {
        case storage::place_kind::standard_output: {
            storage::result<storage::file> out = front::standard_output();
            if (!out.ok()) {
                error = front::lost_output_text(out.error.err);
                return false;
            }
            return write_stream(std::move(out.value), text, error);
        }
        case storage::place_kind::stream: {
            storage::result<storage::file> opened = storage::open_stream(place.value.path);
            if (!opened.ok()) return fail(error, opened.error, front::nothing_written);
            return write_stream(std::move(opened.value), text, error);
        }
        case storage::place_kind::plain_file:
        case storage::place_kind::new_file:
            break;
    }
    return write_whole(path, place.value, text, error, notice);
}

}  // namespace passwd
