// The folders on the way to the settings file: the one that holds the name
// given and, where that is a link, the one that holds each link after it
// and the file at its end. Whoever may change one of them could put other
// settings in the file's place.
#pragma once

#include <sys/stat.h>

#include <string>

namespace login {

// Empty when every such folder may be changed by none but the owner of the
// file opened and root, and the name still leads to that file (opened: what
// fstat said of it); else the whole refusal, for the operator.
std::string folders_refusal(const std::string& path, const struct stat& opened);

}  // namespace login
