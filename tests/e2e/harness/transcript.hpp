// The cases of one transcript file, as read from it. The file format is
// described at the top of main.cpp; its byte strings in
// support/byte_tokens.hpp.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A file in the case's folder, before the run or as expected after it.
struct expected_file {
    std::string name;
    enum class kind { bytes, symlink, same, contains } what = kind::bytes;
    std::string content;  // the bytes, the symlink's target, or what it contains
    std::optional<mode_t> perm;
    int line = 0;
};

struct step {
    enum class kind { show, type, quiet, signal } what;
    std::string bytes;  // show, type
    int ms = 0;         // quiet
    int line = 0;
    int sig = 0;  // signal
};

struct test_case {
    int number = 0;
    std::string title;
    int line = 0;
    bool pty = false;
    bool job = false;  // on the terminal as the foreground job of a small shell

    bool passwd = false;            // the program is tessarin-passwd
    std::vector<std::string> args;  // its arguments
    std::vector<int> ignored;       // signals ignored when the program starts (job only)

    enum class settings_kind { login, passwd, missing, text } settings = settings_kind::login;
    std::string settings_text;
    std::string user = "clerk";
    std::string password = "s3cret";

    std::vector<expected_file> before;
    std::vector<step> steps;
    std::vector<std::string> rest_has;
    std::vector<std::string> rest_lacks;
    bool rest_checked() const { return !rest_has.empty() || !rest_lacks.empty(); }
    std::vector<expected_file> after;
    std::optional<std::string> errors;  // standard error, when not empty

    int exit_code = 0;
    int term_signal = 0;  // non-zero: the program must end killed by it
};

// Reads every case of the file; on a mistake in the file, returns nothing
// and says where in error.
std::optional<std::vector<test_case>> read_transcript(const std::string& path, std::string& error);

}  // namespace e2e
