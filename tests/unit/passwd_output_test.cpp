// tessarin-passwd -o replacing a settings file, with each call on the way
// failing in turn: what the operator is told, and that the old file stays
// as it was with nothing left beside it; once the new file has its name, a
// folder that cannot be flushed is said as that.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "passwd/settings_output.hpp"
#include "support/scratch_folder.hpp"

namespace {

using test::op;

class PasswdOutput : public test::in_scratch_folder {
  protected:
    // The group is read back from the file because it depends on who runs the test and where, and
    // the message about fchown names it by number.
    void SetUp() override {
        folder_.write(name, old_text, 0640);
        struct stat st {};
        ASSERT_EQ(::stat(name, &st), 0);
        group_ = std::to_string(st.st_gid);
    }
    static constexpr const char* name = "office.conf";
    const std::string old_text = "user = clerk\npassword_hash = old\n";
    const std::string new_text = "user = clerk\npassword_hash = new\n";
    std::string group_;
};

// The nth call of the given kind fails with err, and said is the full message expected for it.
struct output_failure {
    op fails;
    int nth;
    int err;
    std::string said;  // after "tessarin-passwd: "
};

// The rows follow the new file from its creation to the rename, and until that rename the old name
// still leads to the old content. The two write rows differ only in their error number, which
// shows that the message takes its reason from the error and not from the step.
TEST_F(PasswdOutput, AFailureBeforeTheRenameLeavesTheOldFileAndNothingBeside) {
    const std::string unchanged = "; office.conf is unchanged";
    const output_failure cases[] = {
        {op::open, 1, EACCES,
         "office.conf: cannot create a file beside it: Permission denied" + unchanged},
        {op::fchown, 1, EPERM,
         "office.conf: cannot keep its group " + group_ + ": Operation not permitted" + unchanged},
        {op::write, 1, ENOSPC, "office.conf: cannot write: No space left on device" + unchanged},
        {op::write, 1, EDQUOT, "office.conf: cannot write: Disk quota exceeded" + unchanged},
        {op::fchmod, 1, EIO, "office.conf: cannot chmod: Input/output error" + unchanged},
        {op::fsync, 1, EIO, "office.conf: cannot fsync: Input/output error" + unchanged},
        {op::close, 1, EIO, "office.conf: cannot close: Input/output error" + unchanged},
        {op::rename, 1, EXDEV,
         "office.conf: cannot replace: Invalid cross-device link" + unchanged},
    };
    for (const output_failure& c : cases) {
        SCOPED_TRACE(std::string(test::op_name(c.fails)) + ": " + std::strerror(c.err));
        std::string error;
        std::string notice;
        // Starts as true so that the false checked below can only come from the call.
        bool written = true;
        {
            // The failure lasts only as long as this block, so the checks after it look at the
            // folder with calls that work.
            test::failing_sys failing(c.fails, c.nth, c.err);
            written = passwd::replace_file(name, new_text, error, notice);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, c.said);
        EXPECT_EQ(folder_.contents(name), old_text);
        // One entry means office.conf alone: the file created beside it has been removed,
        // whichever step failed.
        EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
    }
}

// By now the rename has happened, so the new text is in place although replace_file returns false.
// A caller must not take false to mean that the old file is still there.
TEST_F(PasswdOutput, AFolderThatCannotBeFlushedIsSaidOnceTheFileIsWritten) {
    for (op fails : {op::open, op::fsync}) {
        SCOPED_TRACE(test::op_name(fails));
        // Puts the old text back for each round. Otherwise the second round would start with the
        // new text, and the check of the contents would prove nothing.
        folder_.write(name, old_text, 0640);
        std::string error;
        std::string notice;
        bool written = true;
        {
            // The second of each: the first is the new file's own.
            test::failing_sys failing(fails, 2, EIO);
            written = passwd::replace_file(name, new_text, error, notice);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error,
                  "office.conf: cannot flush its folder: Input/output error; written, but it may "
                  "not survive a power cut");
        EXPECT_EQ(folder_.contents(name), new_text);
        EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
    }
}

// With no earlier file to keep, the message ends in "nothing written" and not in "is unchanged".
// The single entry left in the folder is office.conf from SetUp.
TEST_F(PasswdOutput, ANewFileThatCannotBeWrittenLeavesNothing) {
    std::string error;
    std::string notice;
    bool written = true;
    {
        test::failing_sys failing(op::write, 1, ENOSPC);
        written = passwd::replace_file("new.conf", new_text, error, notice);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "new.conf: cannot write: No space left on device; nothing written");
    EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
}

}  // namespace
