/*
 * Hashes a password with libcrypt, builds the settings text around the hash and writes it to a
 * file. The login_settings_file constructor runs that whole chain for its own login, in its own
 * scratch folder.
 */
#include "login_settings.hpp"

#include <crypt.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "failure.hpp"

namespace support {

std::string password_hash(std::string_view password, hash_method method) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null random source makes libcrypt take the salt from the kernel.
    if (crypt_gensalt_rn(method.prefix, method.rounds, nullptr, 0, salt, sizeof salt) == nullptr) {
        fail_errno("crypt_gensalt_rn");
    }
    auto data = std::make_unique<crypt_data>();
    // crypt_rn needs a terminated string, which a string_view does not promise.
    const std::string secret(password);
    const char* hash = crypt_rn(secret.c_str(), salt, data.get(), sizeof *data);
    if (hash == nullptr || hash[0] == '*') fail("crypt_rn could not hash the password");
    return hash;
}

std::string login_settings_text(const login& who, hash_method method) {
    return login_settings_text(who.user, password_hash(who.password, method));
}

std::string login_settings_text(std::string_view user, std::string_view hash) {
    return "# made by the tests\nuser = " + std::string(user) +
           "\npassword_hash = " + std::string(hash) + "\n";
}

void write_login_settings(const std::string& path, std::string_view text) {
    // O_NOFOLLOW makes open fail on a link at path instead of emptying its target.
    unique_fd out(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.is_open()) fail_errno("open " + path);
    write_all(out.get(), text);
    // The mode given to open counts only for a new file, so a replaced one gets 0600 here.
    if (::fchmod(out.get(), 0600) < 0) fail_errno("chmod " + path);
}

login_settings_file::login_settings_file(login who) : who_(std::move(who)) {
    path_ = folder_.file("login.conf");
    write_login_settings(path_, login_settings_text(who_));
}

}  // namespace support
