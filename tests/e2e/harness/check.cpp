#include "check.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "bytes.hpp"

namespace e2e {
namespace {

std::string expected_screen(const test_case& c) {
    std::string screen;
    for (const step& s : c.steps) {
        if (s.what == step::kind::show) screen += s.bytes;
    }
    return screen;
}

// The two texts around their first difference, each cut to a readable size.
std::string difference(const std::string& what, const std::string& expected, const std::string& got) {
    std::size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
    std::size_t from = at > 80 ? at - 80 : 0;
    auto part = [&](const std::string& s) {
        std::string cut = quoted(s.substr(std::min(from, s.size()), 240));
        return (from > 0 ? "..." : "") + cut + (from + 240 < s.size() ? "..." : "");
    };
    return what + " differs at byte " + std::to_string(at) + " (expected " +
           std::to_string(expected.size()) + " bytes, got " + std::to_string(got.size()) +
           ")\n      expected: " + part(expected) + "\n      got:      " + part(got);
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

void check_screen(const test_case& c, const run_result& run, std::vector<std::string>& problems) {
    std::string expected = expected_screen(c);
    if (!c.rest_checked()) {
        if (run.screen != expected) problems.push_back(difference("the screen", expected, run.screen));
        return;
    }
    std::string head = run.screen.substr(0, expected.size());
    if (head != expected) {
        problems.push_back(difference("the start of the screen", expected, head));
        return;
    }
    std::string rest = run.screen.substr(expected.size());
    for (const std::string& text : c.rest_has) {
        if (rest.find(text) == std::string::npos) {
            problems.push_back("the rest of the screen lacks " + quoted(text) + ": " + quoted(rest));
        }
    }
    for (const std::string& text : c.rest_lacks) {
        if (rest.find(text) != std::string::npos) {
            problems.push_back("the rest of the screen has " + quoted(text) + ": " + quoted(rest));
        }
    }
}

void check_status(const test_case& c, const run_result& run, std::vector<std::string>& problems) {
    if (!run.ended || run.killed) return;  // the failure already says why
    bool ok = c.term_signal != 0
                  ? WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == c.term_signal
                  : WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == c.exit_code;
    if (ok) return;
    std::string want = c.term_signal != 0 ? std::string("signal ") + strsignal(c.term_signal)
                                          : "exit " + std::to_string(c.exit_code);
    problems.push_back("ended with " + describe_status(run.wait_status) + ", expected " + want);
}

const file_spec* find(const std::vector<file_spec>& files, const std::string& name) {
    for (const file_spec& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

void check_file(const file_spec& want, const std::vector<file_spec>& before, const found_file* got,
                std::vector<std::string>& problems) {
    const file_spec* spec = &want;
    if (want.what == file_spec::kind::same) {
        spec = find(before, want.name);
        if (spec == nullptr) {
            problems.push_back(want.name + ": \"same\" but it was not there before");
            return;
        }
    }
    bool link = spec->what == file_spec::kind::symlink;
    if (got == nullptr) {
        problems.push_back(want.name + " is missing");
        return;
    }
    auto kind = link ? found_file::kind::symlink : found_file::kind::regular;
    if (got->what != kind) {
        problems.push_back(want.name + (link ? " is no longer a symlink" : " is not a plain file"));
        return;
    }
    if (spec->what == file_spec::kind::contains) {
        if (got->content.find(spec->content) == std::string::npos) {
            problems.push_back(want.name + " lacks " + quoted(spec->content) + ": " + quoted(got->content));
        }
    } else if (got->content != spec->content) {
        problems.push_back(difference(want.name + (link ? "'s target" : ""), spec->content, got->content));
    }
    std::optional<mode_t> perm = want.perm ? want.perm : spec->perm;
    if (perm && got->perm != *perm) {
        char text[96];
        std::snprintf(text, sizeof text, "%s has mode %04o, expected %04o", want.name.c_str(),
                      static_cast<unsigned>(got->perm), static_cast<unsigned>(*perm));
        problems.push_back(text);
    }
}

void check_files(const test_case& c, const std::vector<file_spec>& before, const folder_state& after,
                 std::vector<std::string>& problems) {
    std::vector<file_spec> expected = c.after;
    // The settings file belongs to the harness; it must come out unchanged.
    for (const file_spec& f : before) {
        if (f.name == "tessarin.conf" && find(expected, f.name) == nullptr) {
            expected.push_back({f.name, file_spec::kind::same, {}, {}, 0});
        }
    }
    for (const file_spec& want : expected) {
        auto got = after.find(want.name);
        check_file(want, before, got == after.end() ? nullptr : &got->second, problems);
    }
    for (const auto& [name, f] : after) {
        if (find(expected, name) == nullptr) {
            problems.push_back(name + " should not be there; it holds " + quoted(f.content));
        }
    }
}

}  // namespace

std::vector<std::string> compare(const test_case& c, const std::vector<file_spec>& before,
                                 const run_result& run, const folder_state& after) {
    std::vector<std::string> problems;
    if (!run.failure.empty()) problems.push_back(run.failure);
    check_screen(c, run, problems);
    if (c.errors) {
        if (run.errors != *c.errors) problems.push_back(difference("standard error", *c.errors, run.errors));
    } else if (!run.errors.empty()) {
        problems.push_back("standard error is not empty: " + quoted(run.errors));
    }
    check_status(c, run, problems);
    // A program killed outright had no chance to restore the mode.
    if (c.pty && !run.killed && !run.mode_change.empty()) {
        problems.push_back("the terminal's mode is not as before:" + run.mode_change);
    }
    check_files(c, before, after, problems);
    return problems;
}

}  // namespace e2e
