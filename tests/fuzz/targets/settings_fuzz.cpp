// The login settings parser on any text. It must not crash; settings it
// accepts must hold a valid user word and a hash of a current method, as
// long as that method makes it, and a refusal must be a text for the
// operator that names the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "login/hash_check.hpp"
#include "login/password.hpp"
#include "login/settings.hpp"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "fuzz.conf";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = login::parse_settings(path, text);
    if (r.ok()) {
        require(login::valid_login_word(r.value.user),
                "accepted a user that is not one word of 1 to 19 characters");
        require(login::hash_method_acceptable(r.value.password_hash),
                "accepted a hash of no current method");
        require(login::hash_fault(r.value.password_hash).empty(),
                "accepted a hash cut short or grown");
        require(text.find("user") != std::string_view::npos &&
                    text.find("password_hash") != std::string_view::npos,
                "accepted settings without both keys");
    } else {
        require(r.error.text.starts_with("\n"), "a refusal does not begin with a line end");
        require(r.error.text.find(path) != std::string::npos, "a refusal does not name the file");
    }
    return 0;
}
