// Login settings for a case, with a hash that is quick to check
// (sha512crypt, 1000 rounds) so that hundreds of logins cost nothing.
#pragma once

#include <string>

namespace e2e {

// A complete settings file; empty if libcrypt failed.
std::string fast_settings(const std::string& user, const std::string& password);

}  // namespace e2e
