// Whether a stored hash can ever match, told when the settings are read and
// without hashing anything: its method must be one libxcrypt counts as
// current, and the hash as long as that method makes it. A hash cut short
// would otherwise be taken, and every login then fail as a wrong password.
#pragma once

#include <string>

namespace login {

// What is wrong with hash, for the operator; empty when nothing is.
std::string hash_fault(const std::string& hash);

}  // namespace login
