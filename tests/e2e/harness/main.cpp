// tessarin-e2e: runs the built program against transcript files and compares
// everything it does, byte for byte: the whole screen, standard error (which
// must stay empty unless the case says), the exit status and every file left
// in its folder.
//
//   tessarin-e2e PROGRAM PASSWD FILE.test [CASE...]
//
// PROGRAM is the tessarin binary, PASSWD the tessarin-passwd binary; CASE
// numbers pick cases (all by default). Each case runs in a new empty folder
// under $TMPDIR (or /tmp), removed afterwards.
//
// Transcript files. One directive a line; blank lines and lines starting with
// # are ignored. Byte strings are written as tokens (support/byte_tokens.hpp):
// "text" with C escapes (\n \t \r \0 \\ \" \xHH), lower-case hex such as
// 416e6e00, a repeated hex group such as 00*13, or an upper-case name.
//
//   define NAME BYTES       names BYTES for later lines; another define of
//                           the same name adds to it
//   include FILE            reads the defines of FILE (named relative to
//                           this file), which holds defines only
//   case N: TITLE           starts case N; cases are numbered 1, 2, 3, ...
//
// Within a case:
//   mode pipe | pty | job   pipe (default): standard input is a pipe holding
//                           every `type` at once, standard output a pipe, and
//                           the program has no controlling terminal.
//                           pty: a new pseudo-terminal is the program's
//                           terminal (line mode, echo on, no output
//                           processing); the steps run in order.
//                           job: the same terminal, with the program run as
//                           the foreground job of tessarin-job-shell, which
//                           acts as a shell when the program stops (see
//                           support/job_shell.cpp for what it writes and
//                           reads).
//   program passwd ARG...   runs tessarin-passwd with ARGs instead of
//                           tessarin; no settings file unless one is given
//   ignore INT|TERM|QUIT|HUP|TSTP
//                           (job) the signal is ignored when the program
//                           starts
//   settings login USER PASSWORD | passwd | missing | BYTES
//                           the login settings in ./tessarin.conf. login: a
//                           quick sha512crypt hash of PASSWORD (default:
//                           login clerk s3cret). passwd: the file that
//                           tessarin-passwd prints for clerk and s3cret.
//                           BYTES: that very text.
//   before NAME BYTES       a file in the folder before the run; more lines
//                           for the same NAME add to it
//   before NAME -> TARGET   a symlink
//   chmod NAME OCTAL        mode bits of a file placed before
//   type BYTES              keys typed
//   show BYTES              what the screen shows next. On a terminal it is
//                           also a step: the next type waits until the screen
//                           has shown it; on a terminal the screen includes
//                           the terminal's echo of what was typed
//   quiet MS                (pty) nothing new reaches the screen for MS ms
//   signal INT|TERM|QUIT|HUP|STOP
//                           (pty) the signal goes to the terminal's
//                           foreground process group
//   rest has BYTES          the screen may go on after the last show; what
//   rest lacks BYTES        follows must have / must not have BYTES
//   after NAME BYTES        a file expected after the run, exactly
//   after NAME same         a file exactly as it was before
//   after NAME has BYTES    a file that holds BYTES somewhere
//   perm NAME OCTAL         mode bits expected of a file named in after
//   status exit N | status signal INT|TERM|QUIT|HUP
//                           how the program must end (default: exit 0)
//   errors BYTES            what standard error must hold (default: nothing)
//
// After the run the folder must hold exactly the files named by `after`
// (tessarin.conf, if placed, must be unchanged): any other file fails the
// case. Without `rest`, the screen must be exactly every show, in order. On
// a terminal, its mode must be the same after the run as before it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "run.hpp"
#include "support/failure.hpp"
#include "support/login_settings.hpp"
#include "support/scratch_folder.hpp"
#include "transcript.hpp"

namespace {

using namespace e2e;

struct programs {
    std::string tessarin;
    std::string passwd;
};

// The settings file a case asks for, if any.
std::optional<std::string> settings_text(const test_case& c, const programs& p,
                                         const std::string& dir) {
    switch (c.settings) {
        case test_case::settings_kind::missing:
            return std::nullopt;
        case test_case::settings_kind::text:
            return c.settings_text;
        case test_case::settings_kind::login:
            return support::login_settings_text({c.user, c.password});
        case test_case::settings_kind::passwd:
            break;
    }
    run_result r = run_with_pipes({.argv = {p.passwd, c.user}, .folder = dir}, c.password + "\n");
    if (!r.failure.empty() || !r.status || !r.status->exited_with(0) || !r.errors.empty()) {
        support::fail("tessarin-passwd failed: " + r.failure + r.errors);
    }
    return r.screen;
}

void place(const support::scratch_folder& folder, const expected_file& f) {
    if (f.what == expected_file::kind::symlink) {
        folder.place(f.name, support::file_entry::link_to(f.content));
    } else {
        folder.write(f.name, f.content, f.perm.value_or(0644));
    }
}

std::vector<std::string> run_case(const test_case& c, const programs& p) {
    try {
        support::scratch_folder folder("e2e");
        std::vector<expected_file> before = c.before;
        if (std::optional<std::string> text = settings_text(c, p, folder.path())) {
            support::write_login_settings(folder.file("tessarin.conf"), *text);
            before.insert(before.begin(),
                          {"tessarin.conf", expected_file::kind::bytes, *text, {}, 0});
        }
        for (const expected_file& f : c.before) place(folder, f);
        support::launch_options how{.folder = folder.path()};
        if (c.job) {
            how.argv.push_back(JOB_SHELL);
            for (int sig : c.ignored) how.argv.push_back("--ignore=" + std::to_string(sig));
        }
        how.argv.push_back(c.passwd ? p.passwd : p.tessarin);
        how.argv.insert(how.argv.end(), c.args.begin(), c.args.end());
        run_result run;
        if (c.pty) {
            run = run_on_terminal(how, c.steps);
        } else {
            std::string input;
            for (const step& s : c.steps) {
                if (s.what == step::kind::type) input += s.bytes;
            }
            run = run_with_pipes(how, input);
        }
        return compare(c, before, run, folder.snapshot());
    } catch (const support::failure& f) {
        return {f.what()};
    }
}

std::string absolute(const char* path) {
    char* full = ::realpath(path, nullptr);
    if (full == nullptr) return path;
    std::string result = full;
    std::free(full);
    return result;
}

bool wanted(int number, const std::vector<int>& picked) {
    if (picked.empty()) return true;
    for (int n : picked) {
        if (n == number) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM PASSWD FILE.test [CASE...]\n", argv[0]);
        return 2;
    }
    // Each case runs in its own folder, so the programs are named absolutely.
    programs p{absolute(argv[1]), absolute(argv[2])};
    std::string path = argv[3];
    std::vector<int> picked;
    for (int i = 4; i < argc; ++i) picked.push_back(std::atoi(argv[i]));
    std::string error;
    auto cases = read_transcript(path, error);
    if (!cases) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::string file = path.substr(path.find_last_of('/') + 1);
    int passed = 0;
    int failed = 0;
    for (const test_case& c : *cases) {
        if (!wanted(c.number, picked)) continue;
        std::vector<std::string> problems = run_case(c, p);
        if (problems.empty()) {
            ++passed;
            std::printf("ok %d - %s\n", c.number, c.title.c_str());
        } else {
            ++failed;
            std::printf("FAIL %d - %s (%s:%d)\n", c.number, c.title.c_str(), path.c_str(), c.line);
            for (const std::string& problem : problems) std::printf("    %s\n", problem.c_str());
        }
        std::fflush(stdout);
    }
    if (passed + failed == 0) {
        std::fprintf(stderr, "no case picked\n");
        return 2;
    }
    std::printf("%s: %d passed, %d failed\n", file.c_str(), passed, failed);
    return failed == 0 ? 0 : 1;
}
