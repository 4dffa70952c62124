// Helpers shared by the fuzz targets: a failed check ends the run with its
// reason, and targets that work on data files get a scratch folder (the
// tests' own) and no
// disk flushes (which only slow them down).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "storage/sys.hpp"
#include "support/scratch_folder.hpp"

namespace fuzz {

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The whole content of a file, or nothing when it does not exist.
inline std::optional<std::string> get(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder for the whole run, removed when the fuzzer ends it (a
// crash leaves it for a look).
inline const support::scratch_folder& scratch_folder(const char* tag) {
    static const support::scratch_folder folder(tag);
    return folder;
}

// Moves into a new scratch folder, with fsync turned off.
inline void enter_scratch_folder(const char* tag) {
    if (::chdir(scratch_folder(tag).path().c_str()) != 0) std::abort();
    storage::sys().fsync = [](int) { return 0; };
}

}  // namespace fuzz
