// A login settings file for the test runs: a known user and password, with
// a sha512crypt hash of few rounds so that each run logs in quickly.
#pragma once

#include <string>

#include "harness/workdir.hpp"

namespace harness {

class test_login {
public:
    test_login();

    // The value for TESSARIN_CONFIG.
    const std::string& settings_path() const { return path_; }
    // What the operator types to log in, both lines.
    std::string keys() const;

private:
    scratch_dir dir_;
    std::string path_;
};

}  // namespace harness
