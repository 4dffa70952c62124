/*
 * Writes a login.conf with a freshly salted hash into its own scratch folder and hands out the
 * matching lines to type.
 */
#include "harness/login.hpp"

#include <crypt.h>

#include <stdexcept>

namespace harness {
namespace {

constexpr const char* user = "clerk";
constexpr const char* password = "s3cret";

std::string sha512crypt(const char* secret) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // Given no random bytes, the library draws its own; 1000 is the lowest round count sha512crypt
    // accepts.
    if (crypt_gensalt_rn("$6$", 1000, nullptr, 0, salt, sizeof salt) == nullptr) {
        throw std::runtime_error("crypt_gensalt_rn failed");
    }
    crypt_data data{};
    const char* hash = crypt_rn(secret, salt, &data, sizeof data);
    // A leading asterisk marks a failure, never a real hash.
    if (hash == nullptr || hash[0] == '*') throw std::runtime_error("crypt_rn failed");
    return hash;
}

}  // namespace

test_login::test_login() : dir_("login") {
    path_ = dir_.file("login.conf");
    dir_.write("login.conf", std::string("user = ") + user + "\npassword_hash = " +
                                 sha512crypt(password) + "\n");
}

std::string test_login::keys() const { return std::string(user) + "\n" + password + "\n"; }

}  // namespace harness
