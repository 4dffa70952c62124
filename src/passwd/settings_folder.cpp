#include "passwd/settings_folder.hpp"

#include <fcntl.h>

#include "front/messages.hpp"
#include "login/settings.hpp"
#include "storage/file.hpp"
#include "storage/write_place.hpp"

namespace passwd {
namespace {

// Settings are never larger: Tessarin refuses a larger file.
constexpr std::size_t max_settings_bytes = 64 * 1024;

bool cannot_keep(std::string& error, const std::string& output, const std::string& why) {
    error = output + ": cannot keep its folder line: " + why + "; " + output + " is unchanged";
    return false;
}

// The read of the old file that failed, without its name: the message
// names the file as it was given.
std::string failed_read(const storage::status& s) {
    return front::fault_text(front::named(s, ""));
}

}  // namespace

bool folder_for(const std::optional<std::string>& output, const std::optional<std::string>& given,
                std::optional<std::string>& folder, std::string& error) {
    folder = given;
    if (given || !output) return true;
    storage::result<storage::write_place> place = storage::place_of(*output);
    // A file that could not be looked at may hold a folder line: the new
    // settings would lose it.
    if (place.error.is(storage::error_kind::failed_call))
        return cannot_keep(error, *output, failed_read(place.error));
    // Anything else at the name is for the writing to judge.
    if (!place.ok() || place.value.kind != storage::place_kind::plain_file) return true;
    const std::string& path = place.value.path;
    storage::result<storage::file> old =
        storage::file::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (!old.ok()) return cannot_keep(error, *output, failed_read(old.error));
    std::string text(max_settings_bytes, '\0');
    storage::result<std::size_t> got = old.value.read_full(text.data(), text.size());
    if (!got.ok()) return cannot_keep(error, *output, failed_read(got.error));
    // Only read: a failed close loses nothing.
    (void)old.value.close();
    text.resize(got.value);
    folder = login::folder_line_of(text);
    if (!folder) return true;
    if (std::string fault = login::folder_fault(*folder); !fault.empty()) {
        return cannot_keep(error, *output, fault + " (name the folder with --folder DIR)");
    }
    return true;
}

}  // namespace passwd
