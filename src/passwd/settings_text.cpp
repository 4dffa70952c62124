/*
 * Hashes the password under a freshly made salt and puts the hash between the user line and the
 * optional folder line. If the salt or the hash cannot be made, the text returned is empty, never
 * a partial one.
 */
#include "passwd/settings_text.hpp"

#include <crypt.h>
#include <string.h>

#include <cstring>
#include <memory>

namespace passwd {
namespace {

struct wiped_crypt_data {
    struct crypt_data data;
    wiped_crypt_data() { std::memset(&data, 0, sizeof data); }
    // explicit_bzero, since a compiler may drop a plain memset on memory about to be freed.
    ~wiped_crypt_data() { explicit_bzero(&data, sizeof data); }
    wiped_crypt_data(const wiped_crypt_data&) = delete;
    wiped_crypt_data& operator=(const wiped_crypt_data&) = delete;
};

}  // namespace

std::string settings_text(const std::string& user, const secret& password,
                          const std::optional<std::string>& folder) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null prefix asks for the strongest method libxcrypt has.
    if (crypt_gensalt_rn(nullptr, 0, nullptr, 0, salt, sizeof salt) == nullptr) return {};
    auto work = std::make_unique<wiped_crypt_data>();
    const char* hash = crypt_rn(password.text, salt, &work->data, sizeof work->data);
    // crypt_rn can report failure by null or by a string starting with '*'.
    if (hash == nullptr || hash[0] == '*') return {};
    return "# Tessarin login settings, made by tessarin-passwd.\n"
           "user = " +
           user +
           "\n"
           "password_hash = " +
           hash + "\n" + (folder ? "folder = " + *folder + "\n" : "");
}

}  // namespace passwd
