/*
 * Leaves the hashing to libxcrypt and adds a work area that is wiped before it is freed and a
 * comparison that does not stop at the first difference.
 */
#include "login/password.hpp"

#include <crypt.h>
#include <string.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace login {
namespace {

// A difference in length is noted in diff before the loop, which still runs over all of b and
// takes zeros past the end of a. diff is volatile so that the compiler does not end the loop
// early.
bool equal_in_constant_time(const char* a, const std::string& b) {
    std::size_t a_length = std::strlen(a);
    volatile unsigned char diff = a_length == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < b.size(); ++i) {
        unsigned char x = i < a_length ? static_cast<unsigned char>(a[i]) : 0;
        diff = diff | (x ^ static_cast<unsigned char>(b[i]));
    }
    return diff == 0;
}

struct wiped_crypt_data {
    void operator()(crypt_data* data) const {
        // A plain memset just before free could be dropped by the compiler as having no effect.
        explicit_bzero(data, sizeof *data);
        std::free(data);
    }
};

}  // namespace

bool hash_method_acceptable(const std::string& hash) {
    return crypt_checksalt(hash.c_str()) == CRYPT_SALT_OK;
}

bool password_matches(const char* typed, const std::string& hash) {
    // crypt_data is large (tens of KiB) and must start zeroed.
    std::unique_ptr<crypt_data, wiped_crypt_data> data(
        static_cast<crypt_data*>(std::calloc(1, sizeof(crypt_data))));
    // Out of memory counts as no match; the deleter is not run for a null pointer.
    if (!data) return false;
    const char* result = crypt_rn(typed, hash.c_str(), data.get(), sizeof(crypt_data));
    // A failed hash comes back null or starting with '*'; it never matches.
    if (result == nullptr || result[0] == '*') return false;
    return equal_in_constant_time(result, hash);
}

}  // namespace login
