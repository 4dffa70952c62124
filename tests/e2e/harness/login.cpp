#include "login.hpp"

#include <crypt.h>

#include <memory>

namespace e2e {

std::string fast_settings(const std::string& user, const std::string& password) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null random source makes libcrypt take the salt from the kernel.
    if (crypt_gensalt_rn("$6$", 1000, nullptr, 0, salt, sizeof salt) == nullptr) return {};
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_rn(password.c_str(), salt, data.get(), sizeof *data);
    if (hash == nullptr || hash[0] == '*') return {};
    return std::string("# made by the end-to-end tests\nuser = ") + user +
           "\npassword_hash = " + hash + "\n";
}

}  // namespace e2e
