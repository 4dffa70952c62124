// Cuts the power before every file call of each correction tessarin-edit
// makes, and once more as it ends, losing all that was not flushed or
// tearing each file's unflushed bytes part way: each file is then whole, as
// it was or as a good run leaves it; without the correction's mark the
// customer and bill files are both old or both new, and with it check names
// it, with the command that finishes it when the customer file shows the
// change, else as no mark to remove. That command, run as check prints it,
// and the same command run again each leave the files of one good run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>

#include "edit_cases.hpp"
#include "support/output_text.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

constexpr const char* variants[] = {"power-cut", "power-cut-torn"};

// The remedy check gives for the mark, as its txt line says it: the
// command between the backticks.
std::optional<std::string> mark_command(const std::string& report) {
    const std::string start = std::string("\n") + support::mark_file + ": ";
    const std::size_t line = ("\n" + report).find(start);
    if (line == std::string::npos) return std::nullopt;
    const std::size_t end = report.find('\n', line);
    const std::string text = report.substr(line, end - line);
    const std::size_t open = text.find('`');
    const std::size_t close = text.find('`', open + 1);
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    return text.substr(open + 1, close - open - 1);
}

class EditPowerCut : public output_runs, public ::testing::TestWithParam<edit_case> {
  protected:
    EditPowerCut() {
        EXPECT_EQ(::symlink(TESSARIN_EDIT_FAULTY, programs_.file("tessarin-edit").c_str()), 0);
        const char* path = std::getenv("PATH");
        path_ = programs_.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }

    support::run_result in_folder(std::vector<std::string> argv) const {
        return support::run({.argv = std::move(argv),
                             .folder = data_.path(),
                             .env = {{"PATH", path_}},
                             .whole_input = ""},
                            "", support::hang_limit);
    }

    // With the mark left by a cut: check names it, and what it says to run
    // leaves the files of a good run, or, for a mark the customer file does
    // not show yet, those from before.
    ::testing::AssertionResult check_names_the_mark(const edit_case& c, const good_run& plain) {
        const file_map cut = data_.snapshot();
        const bool shown = same_entry(plain.files, cut, "cust.txt");
        const support::run_result check = in_folder({TESSARIN_REPORT_FAULTY, "check"});
        const std::optional<std::string> command = mark_command(check.output);
        if (!check.status.exited_with(1) || !command) {
            return ::testing::AssertionFailure()
                   << "check " << check.describe_end() << " and names no command for the mark:\n"
                   << check.output << check.errors;
        }
        const std::string removal = "flock . sh -c 'rm " + std::string(support::mark_file) + "'";
        if (*command != (shown ? c.again : removal)) {
            return ::testing::AssertionFailure()
                   << "check says to run " << support::quoted(*command) << ":\n"
                   << check.output;
        }
        const support::run_result ran = in_folder({"/bin/sh", "-c", *command});
        file_map after = data_.snapshot();
        // A removal of the mark alone leaves what check reports apart: a
        // transient file whose name the mark's folder flush made last.
        if (!shown)
            std::erase_if(after, [](const auto& e) { return support::is_transient(e.first); });
        const file_map& expected = shown ? plain.files : c.run.before;
        if (!ran.clean_exit() || after != expected) {
            return ::testing::AssertionFailure()
                   << "`" << *command << "` " << ran.describe_end() << " saying "
                   << support::quoted(ran.errors) << " and leaves" << support::describe(after);
        }
        data_.restore(cut);
        return ::testing::AssertionSuccess();
    }

    support::scratch_folder programs_{"edit-cut-programs"};
    std::string path_;
};

TEST_P(EditPowerCut, LeavesEachFileOldOrNewAndTheCommandFinishesIt) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    ASSERT_FALSE(plain_calls.empty()) << "no file call went through the seam";

    const long past_the_end = static_cast<long>(plain_calls.size()) + 1;
    long marked = 0;
    for (long at = 1; at <= past_the_end; ++at) {
        const std::string where =
            at < past_the_end
                ? "before call " + describe(plain_calls[static_cast<std::size_t>(at - 1)])
                : std::string("as the program ends");
        for (const char* variant : variants) {
            SCOPED_TRACE(std::string(variant) + " " + where);
            data_.restore(c.run.before);
            const support::run_result cut = run(c.run, at, variant);
            EXPECT_TRUE(cut.status.ended_by(SIGKILL)) << cut.describe_end() << cut.errors;
            const file_map cut_state = data_.snapshot();
            EXPECT_TRUE(check_each_old_or_new(c, plain, cut_state, left_beside::any_of_a_cut))
                << "\ncalls made:\n"
                << calls_made();
            if (cut_state.count(support::mark_file) != 0) {
                EXPECT_EQ(cut_state.at(support::mark_file), support::file_entry(c.mark))
                    << "a mark not whole outlived the cut";
                ++marked;
                EXPECT_TRUE(check_names_the_mark(c, plain));
            }
            const support::run_result again = run(c.run);
            EXPECT_TRUE(check_finished(c, plain, again, data_.snapshot()));
        }
    }
    // Only a correction of both files leaves a mark, and one of them does
    // for some cut: that between its two files.
    EXPECT_EQ(marked > 0, !c.mark.empty()) << marked << " cuts left the mark";
    std::cout << c.run.name << ": " << plain_calls.size() << " calls, " << 2 * past_the_end
              << " cuts, " << marked << " leaving the mark, each followed by the same command\n";
}

INSTANTIATE_TEST_SUITE_P(Corrections, EditPowerCut, ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

// The last folder flush fails, and the program says to run it again: its
// renames are not yet on the disk, which the model carries from run to run.
// A cut before the next run would undo them; the same command run again
// flushes the folder, and a cut as it ends leaves the files of a good run.
class EditPowerCutAfterAFailedFlush : public output_runs,
                                      public ::testing::TestWithParam<edit_case> {};

TEST_P(EditPowerCutAfterAFailedFlush, TheSameCommandAgainMakesTheChangeLast) {
    const edit_case& c = GetParam();
    data_.restore(c.run.before);
    good_run plain{run(c.run), {}};
    plain.files = data_.snapshot();
    const std::vector<seam_call> plain_calls = calls();
    ASSERT_TRUE(plain.run.clean_exit()) << plain.run.describe_end() << plain.run.errors;
    long last_flush = 0;
    for (const seam_call& call : plain_calls) {
        if (call.op == "fsync" && call.path == ".") last_flush = call.index;
    }
    ASSERT_NE(last_flush, 0) << "the folder is never flushed";

    carried_disk_ = logs_.file("disk");
    data_.restore(c.run.before);
    const support::run_result failed = run(c.run, last_flush, "fail");
    EXPECT_TRUE(failed.status.exited_with(1)) << failed.describe_end();
    EXPECT_TRUE(support::contains(failed.errors, "; to make it last, run again: " + c.again + "\n"))
        << failed.errors;
    EXPECT_EQ(data_.snapshot(), plain.files);
    const file_map after_failure = data_.snapshot();

    const support::run_result cut_before = run(c.run, 1, "power-cut");
    EXPECT_TRUE(cut_before.status.ended_by(SIGKILL)) << cut_before.describe_end();
    EXPECT_NE(data_.snapshot(), plain.files) << "the model kept what was never flushed";
    EXPECT_TRUE(check_each_old_or_new(c, plain, data_.snapshot(), left_beside::any_of_a_cut));

    data_.restore(after_failure);
    const long past_the_end = static_cast<long>(plain_calls.size()) + 1;
    const support::run_result again = run(c.run, past_the_end, "power-cut");
    EXPECT_TRUE(again.status.ended_by(SIGKILL)) << again.describe_end() << again.errors;
    // The run again may leave the name of its own new file, begun before it
    // found nothing to change, empty: what check reports as a leftover.
    file_map left = data_.snapshot();
    std::erase_if(left, [](const auto& e) {
        return support::is_transient(e.first) &&
               e.second.what == support::file_entry::kind::regular && e.second.bytes.empty();
    });
    EXPECT_EQ(left, plain.files) << "run again, the change did not last:"
                                 << support::describe(data_.snapshot());
}

INSTANTIATE_TEST_SUITE_P(Corrections, EditPowerCutAfterAFailedFlush,
                         ::testing::ValuesIn(all_edit_cases()),
                         [](const auto& test) { return test.param.run.name; });

}  // namespace
}  // namespace fault
