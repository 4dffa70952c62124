/*
 * Turns the outcome of one run into a list of readable problems; an empty list means the case
 * passed. compare takes the failure of the run itself first, then the screen, standard error, the
 * exit status, the terminal's mode and the files. Each check appends to the same list, so one
 * mismatch does not hide those found by later checks. Files are matched by name against the case's
 * expectations, where a file marked same borrows its content from the list of files placed before
 * the run.
 */
#include "check.hpp"

#include <cstdio>
#include <cstring>

#include "support/quote.hpp"

namespace e2e {
namespace {

using support::file_entry;
using support::quoted;

// Joins the bytes of the show steps in order; steps of another kind put nothing on the expected
// screen.
std::string expected_screen(const test_case& c) {
    std::string screen;
    for (const step& s : c.steps) {
        if (s.what == step::kind::show) screen += s.bytes;
    }
    return screen;
}

// The two texts around their first difference, each cut to a readable size.
std::string difference(const std::string& what, const std::string& expected,
                       const std::string& got) {
    std::size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
    // With a difference at byte 200 the cut starts at 120 and shows up to 240 bytes: 80 that agree
    // and 160 from the difference on. One text may be a prefix of the other; at is then the
    // shorter length.
    std::size_t from = at > 80 ? at - 80 : 0;
    auto part = [&](const std::string& s) {
        std::string cut = quoted(s.substr(std::min(from, s.size()), 240));
        return (from > 0 ? "..." : "") + cut + (from + 240 < s.size() ? "..." : "");
    };
    return what + " differs at byte " + std::to_string(at) + " (expected " +
           std::to_string(expected.size()) + " bytes, got " + std::to_string(got.size()) +
           ")\n      expected: " + part(expected) + "\n      got:      " + part(got);
}

void check_screen(const test_case& c, const run_result& run, std::vector<std::string>& problems) {
    std::string expected = expected_screen(c);
    if (!c.rest_checked()) {
        if (run.screen != expected)
            problems.push_back(difference("the screen", expected, run.screen));
        return;
    }
    // A screen shorter than expected gives a head that differs, so the return below also ensures
    // that the later substr starts within the screen.
    std::string head = run.screen.substr(0, expected.size());
    if (head != expected) {
        problems.push_back(difference("the start of the screen", expected, head));
        return;
    }
    std::string rest = run.screen.substr(expected.size());
    // Each text is looked for on its own, so their order on the screen does not matter.
    for (const std::string& text : c.rest_has) {
        if (rest.find(text) == std::string::npos) {
            problems.push_back("the rest of the screen lacks " + quoted(text) + ": " +
                               quoted(rest));
        }
    }
    for (const std::string& text : c.rest_lacks) {
        if (rest.find(text) != std::string::npos) {
            problems.push_back("the rest of the screen has " + quoted(text) + ": " + quoted(rest));
        }
    }
}

void check_status(const test_case& c, const run_result& run, std::vector<std::string>& problems) {
    if (!run.status || run.killed) return;  // the failure already says why
    // A signal number of 0 means that the case expects a normal exit with exit_code.
    bool ok = c.term_signal != 0 ? run.status->ended_by(c.term_signal)
                                 : run.status->exited_with(c.exit_code);
    if (ok) return;
    std::string want = c.term_signal != 0 ? std::string("signal ") + strsignal(c.term_signal)
                                          : "exit " + std::to_string(c.exit_code);
    problems.push_back("ended with " + run.status->describe() + ", expected " + want);
}

const expected_file* find(const std::vector<expected_file>& files, const std::string& name) {
    for (const expected_file& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

void check_file(const expected_file& want, const std::vector<expected_file>& before,
                const file_entry* got, std::vector<std::string>& problems) {
    // want keeps the name for messages and the mode stated by the case; expected is where kind and
    // content come from, which for same is the earlier entry.
    const expected_file* expected = &want;
    if (want.what == expected_file::kind::same) {
        expected = find(before, want.name);
        if (expected == nullptr) {
            problems.push_back(want.name + ": \"same\" but it was not there before");
            return;
        }
    }
    bool link = expected->what == expected_file::kind::symlink;
    if (got == nullptr) {
        problems.push_back(want.name + " is missing");
        return;
    }
    auto kind = link ? file_entry::kind::symlink : file_entry::kind::regular;
    if (got->what != kind) {
        problems.push_back(want.name + (link ? " is no longer a symlink" : " is not a plain file"));
        return;
    }
    if (expected->what == expected_file::kind::contains) {
        if (got->bytes.find(expected->content) == std::string::npos) {
            problems.push_back(want.name + " lacks " + quoted(expected->content) + ": " +
                               quoted(got->bytes));
        }
    } else if (got->bytes != expected->content) {
        problems.push_back(
            difference(want.name + (link ? "'s target" : ""), expected->content, got->bytes));
    }
    // A mode given by the case wins over the one in the earlier entry; with neither, the mode is
    // not checked.
    std::optional<mode_t> perm = want.perm ? want.perm : expected->perm;
    if (perm && got->mode != *perm) {
        char text[96];
        std::snprintf(text, sizeof text, "%s has mode %04o, expected %04o", want.name.c_str(),
                      static_cast<unsigned>(got->mode), static_cast<unsigned>(*perm));
        problems.push_back(text);
    }
}

void check_files(const test_case& c, const std::vector<expected_file>& before,
                 const support::folder_snapshot& after, std::vector<std::string>& problems) {
    // A copy, because the settings file may be added to it.
    std::vector<expected_file> expected = c.after;
    // The settings file belongs to the harness; it must come out unchanged.
    for (const expected_file& f : before) {
        // A case that lists the file itself keeps its own expectation, and no second entry is
        // made.
        if (f.name == "tessarin.conf" && find(expected, f.name) == nullptr) {
            expected.push_back({f.name, expected_file::kind::same, {}, {}, 0});
        }
    }
    for (const expected_file& want : expected) {
        auto got = after.find(want.name);
        check_file(want, before, got == after.end() ? nullptr : &got->second, problems);
    }
    // The loop above finds what is missing or altered; this one finds files that the case did not
    // expect.
    for (const auto& [name, f] : after) {
        if (find(expected, name) == nullptr) {
            problems.push_back(name + " should not be there; it holds " + quoted(f.bytes));
        }
    }
}

}  // namespace

std::vector<std::string> compare(const test_case& c, const std::vector<expected_file>& before,
                                 const run_result& run, const support::folder_snapshot& after) {
    std::vector<std::string> problems;
    if (!run.failure.empty()) problems.push_back(run.failure);
    check_screen(c, run, problems);
    // A case that says nothing about standard error expects it to be empty.
    if (c.errors) {
        if (run.errors != *c.errors)
            problems.push_back(difference("standard error", *c.errors, run.errors));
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
