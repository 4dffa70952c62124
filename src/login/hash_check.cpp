/*
 * Judges a stored hash by its form alone: first the method must pass hash_method_acceptable, then
 * the part after the last "$" must have the length the table gives. An accepted method that is not
 * in the table is not measured.
 */
#include "login/hash_check.hpp"

#include <string_view>

#include "login/password.hpp"

namespace login {
namespace {

// The methods whose hash ends in a part of fixed length after its last "$"
// (for bcrypt, the salt and the hash together).
struct method_length {
    std::string_view prefix;
    const char* name;
    std::size_t tail;
};

// A 256-bit hash at six bits a character takes 43 characters, a 512-bit one 86; bcrypt has 22 of
// salt and 31 of hash, 53 together.
constexpr method_length method_lengths[] = {
    {"$y$", "yescrypt", 43},    {"$gy$", "gost-yescrypt", 43}, {"$7$", "scrypt", 43},
    {"$5$", "sha256crypt", 43}, {"$6$", "sha512crypt", 86},    {"$2b$", "bcrypt", 53},
    {"$2a$", "bcrypt", 53},     {"$2y$", "bcrypt", 53},
};

const method_length* method_of(std::string_view hash) {
    for (const method_length& m : method_lengths) {
        if (hash.starts_with(m.prefix)) return &m;
    }
    return nullptr;
}

}  // namespace

std::string hash_fault(const std::string& hash) {
    if (!hash_method_acceptable(hash)) {
        return "password_hash is not a crypt hash of a current method (such as yescrypt, "
               "sha512crypt or bcrypt)";
    }
    const method_length* method = method_of(hash);
    if (method == nullptr) return {};
    // Each prefix in the table ends in "$", so rfind finds one. A sha512crypt hash that lost its
    // last six characters gives 80 against 86: "cut short".
    std::size_t tail = hash.size() - hash.rfind('$') - 1;
    if (tail == method->tail) return {};
    return std::string("password_hash is ") + (tail < method->tail ? "cut short" : "too long") +
           ": a " + method->name + " hash has " + std::to_string(method->tail) +
           " characters after its last \"$\", this one " + std::to_string(tail);
}

}  // namespace login
