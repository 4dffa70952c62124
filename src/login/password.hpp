// Checking a typed password against a crypt(3) hash.
#pragma once

#include <string>

namespace login {

// Whether libxcrypt accepts the hash's method as current: legacy and
// disabled methods (DES, MD5 and the like) are refused.
bool hash_method_acceptable(const std::string& hash);

// Hashes typed with the stored hash as setting and compares the results in
// constant time. Every copy of the password this makes is wiped.
bool password_matches(const char* typed, const std::string& hash);

}  // namespace login
