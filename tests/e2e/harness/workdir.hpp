// The fresh folder each case runs in: made empty, filled with the case's
// files, read back whole after the run, and removed.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "transcript.hpp"

namespace e2e {

// One entry of the folder as found after the run.
struct found_file {
    enum class kind { regular, symlink, other } what = kind::other;
    std::string content;  // bytes, or the symlink's target
    mode_t perm = 0;
};

using folder_state = std::map<std::string, found_file>;

class workdir {
public:
    workdir() = default;
    workdir(const workdir&) = delete;
    workdir& operator=(const workdir&) = delete;
    ~workdir();

    // Makes a new empty folder; false with a reason on failure.
    bool make(std::string& error);
    const std::string& path() const { return path_; }

    bool place(const file_spec& f, std::string& error);
    bool read_state(folder_state& state, std::string& error) const;

private:
    std::string path_;
};

}  // namespace e2e
