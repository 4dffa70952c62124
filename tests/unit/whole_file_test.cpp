// The writer of whole files: a failure at any call before the rename leaves
// the target as it was and nothing beside it; a signal that ends the
// program removes the temporary file on its way; the one write-all loop;
// and where a write by name lands.
#include "storage/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "front/messages.hpp"
#include "storage/sys.hpp"
#include "storage/write_in_full.hpp"
#include "storage/write_place.hpp"
#include "support/forked_body.hpp"

namespace {

using namespace storage;
using test::failing_sys;
using test::op;

// The tests hand the same relative names to folder_ and to plain calls such as stat and chmod, so
// they rely on the scratch folder being the working directory.
class WholeFile : public test::in_scratch_folder {};

constexpr const char* target = "out.txt";
const std::string old_bytes = "the old content";
// It differs from old_bytes in both text and length, so a comparison of contents tells an
// untouched target from a replaced one.
const std::string new_bytes = "the new content, longer than the old";

// Stops at the first step that fails and returns its status. The writer is local, so it is already
// destroyed when the caller looks at the folder, and whatever it clears away must be gone by then.
status replace_beside(const std::optional<file_identity>& replaced) {
    whole_file w;
    if (status s = w.begin_beside(target); !s.ok()) return s;
    if (status s = w.write(new_bytes); !s.ok()) return s;
    return w.commit(replaced);
}

// The mask drops the file type that stat puts in the same field: a plain file's 0100640 becomes
// 0640. If stat fails, the test is marked as failed but goes on with an identity of zeros.
file_identity identity_at(const char* path) {
    struct stat st {};
    EXPECT_EQ(::stat(path, &st), 0) << path;
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

TEST_F(WholeFile, ReplacesTheTargetKeepingItsBitsAndLeavesNothingBeside) {
    folder_.write(target, old_bytes, 0640);
    ASSERT_TRUE(replace_beside(identity_at(target)).ok());
    EXPECT_EQ(folder_.contents(target), new_bytes);
    EXPECT_EQ(identity_at(target).mode, 0640u);
    EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
}

// Someone else's old file may carry set-ID or execute bits: the new one,
// which is the runner's, never does.
TEST_F(WholeFile, ReplacesTheTargetWithItsReadAndWriteBitsOnly) {
    // Each new value is the old one masked with 0666: 06775 loses its set-ID bits and its execute
    // bits and becomes 0664, and 0711 becomes 0600.
    const struct {
        mode_t old_bits;
        mode_t new_bits;
    } cases[] = {{06775, 0664}, {04755, 0644}, {07777, 0666}, {01660, 0660}, {0711, 0600}};
    for (const auto& c : cases) {
        // The trace shows the bits in decimal, so 06775 appears as 3581.
        SCOPED_TRACE(std::to_string(c.old_bits));
        folder_.write(target, old_bytes, 0600);
        // Unlike the mode given when a file is created, chmod's bits are not reduced by the umask.
        ASSERT_EQ(::chmod(target, c.old_bits), 0);
        ASSERT_TRUE(replace_beside(identity_at(target)).ok());
        EXPECT_EQ(identity_at(target).mode, c.new_bits);

        // The second way to commit takes bare bits instead of an identity and must filter them
        // alike. Nothing is written here, so the target ends up empty; only its mode matters.
        whole_file given;
        ASSERT_TRUE(given.begin_beside(target).ok());
        ASSERT_TRUE(given.commit_with_bits(c.old_bits).ok());
        EXPECT_EQ(identity_at(target).mode, c.new_bits) << "given the bits";
    }
}

TEST_F(WholeFile, AnyFailureBeforeTheRenameLeavesTheTargetAndNothingBeside) {
    // The rename itself belongs here, since a refused rename has replaced nothing. The flush of
    // the folder comes after it and has its own test below.
    const op points[] = {op::open,  op::write, op::fchown, op::fchmod,
                         op::fsync, op::close, op::rename};
    for (op which : points) {
        SCOPED_TRACE(test::op_name(which));
        folder_.write(target, old_bytes, 0640);
        // Declared outside the block so that it outlives the injected failure, which must be over
        // before the folder is inspected.
        status s;
        {
            failing_sys fail(which);
            s = replace_beside(identity_at(target));
        }
        EXPECT_FALSE(s.ok());
        // The messages name the file the operator asked for.
        EXPECT_EQ(s.path, target) << describe(s);
        // The first cause has to survive the clearing up that follows it, whichever call failed.
        EXPECT_EQ(s.err, EIO) << describe(s);
        EXPECT_EQ(folder_.contents(target), old_bytes);
        EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
    }
}

TEST_F(WholeFile, AFailedFolderFlushAfterTheRenameIsSaidAsSuch) {
    folder_.write(target, old_bytes);
    whole_file w;
    ASSERT_TRUE(w.begin_beside(target).ok());
    ASSERT_TRUE(w.write(new_bytes).ok());
    status s;
    {
        failing_sys fail(op::fsync, 2);  // the first is the new file's
        s = w.commit(std::nullopt);
    }
    // The error alone does not say which content the target has; renamed() tells the caller that
    // the new one is already in place.
    EXPECT_TRUE(w.renamed());
    EXPECT_EQ(front::fault_text(s), "out.txt: cannot flush its folder: Input/output error");
    EXPECT_EQ(folder_.contents(target), new_bytes);
}

// A child that dies of sig while its new file is half written; after
// another file written whole first, when after_another.
int die_while_writing(int sig, bool own_name, bool after_another = false) {
    // The first file is committed and its writer destroyed before the second begins, which shows
    // that finishing one file does not stop a later one from being removed on a signal.
    if (after_another) {
        whole_file first;
        if (!first.begin_beside("other.txt").ok() || !first.write(new_bytes).ok() ||
            !first.commit(std::nullopt).ok())
            return 4;
    }
    whole_file w;
    status s = own_name ? w.begin(target, "out.txt.new") : w.begin_beside(target);
    // The writer is still alive and uncommitted at the raise. A fatal signal runs no destructors,
    // so the removal has to happen in the handling of the signal itself.
    if (!s.ok() || !w.write("half of it").ok()) return 2;
    ::raise(sig);
    return 3;  // the signal did not end it
}

TEST_F(WholeFile, ASignalThatEndsTheProgramRemovesTheNewFile) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) {
        for (bool own_name : {false, true}) {
            for (bool after_another : {false, true}) {
                SCOPED_TRACE(std::string(strsignal(sig)) + (own_name ? ", own name" : ", beside") +
                             (after_another ? ", after another file" : ""));
                // A round with after_another leaves this file behind, and the next round without
                // it would then count two files instead of one.
                folder_.remove("other.txt");
                folder_.write(target, old_bytes);
                const support::exit_status end = support::run_forked(
                    [&] { return die_while_writing(sig, own_name, after_another); });
                EXPECT_TRUE(end.ended_by(sig)) << end.describe();
                EXPECT_EQ(folder_.contents(target), old_bytes);
                EXPECT_EQ(folder_.snapshot().size(), after_another ? 2U : 1U)
                    << support::describe(folder_.snapshot());
            }
        }
    }
}

// The forked child sets its own copy, so the parent's stays 0.
volatile sig_atomic_t handled = 0;
extern "C" void note_it(int) {
    handled = 1;
}

// A signal the program ignores, or handles with a handler that returns,
// ends nothing: the new file must still be there to be renamed.
TEST_F(WholeFile, ASignalTheProgramIgnoresOrHandlesIsLeftToIt) {
    for (bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "ignored" : "handled");
        folder_.write(target, old_bytes);
        const support::exit_status end = support::run_forked([&] {
            // The disposition is set before the writer begins, so the writer meets it already in
            // force. SIGALRM would end the process by default, so surviving the raise shows that
            // the program's choice was kept.
            struct sigaction action {};
            action.sa_handler = ignored ? SIG_IGN : note_it;
            ::sigaction(SIGALRM, &action, nullptr);
            whole_file w;
            if (!w.begin_beside(target).ok()) return 2;
            ::raise(SIGALRM);
            // A signal raised in a single thread is delivered before raise returns, so the handler
            // must have run by now.
            if (!ignored && handled == 0) return 3;
            if (!w.write(new_bytes).ok() || !w.commit(std::nullopt).ok()) return 4;
            // A signal it left alone ends it as that signal, as its default
            // would, once no file is noted.
            ::raise(SIGINT);
            return 5;
        });
        EXPECT_TRUE(end.ended_by(SIGINT)) << end.describe();
        EXPECT_EQ(folder_.contents(target), new_bytes);
        EXPECT_EQ(folder_.snapshot().size(), 1U) << support::describe(folder_.snapshot());
    }
}

// A write that takes at most 3 bytes, and is interrupted before every other.
std::string written;
int write_calls = 0;
// Odd calls fail with EINTR and even ones take up to 3 bytes. The 25 bytes of the text below thus
// need 18 calls: nine interrupted, eight taking 3 bytes and the last taking 1.
ssize_t halting_write(int, const void* buf, std::size_t n) {
    if (++write_calls % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    const std::size_t taken = std::min<std::size_t>(n, 3);
    written.append(static_cast<const char*>(buf), taken);
    return static_cast<ssize_t>(taken);
}
// No progress and no error: a loop that merely tried again would never end, so write_in_full has
// to stop and report ENOSPC.
ssize_t full_write(int, const void*, std::size_t) {
    return 0;
}
ssize_t failing_write(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}

TEST(WriteInFull, ContinuesShortAndInterruptedWritesAndSaysWhyItStopped) {
    const std::string text = "twenty-six letters, whole";
    // The substitutes ignore the descriptor, so -1 will do. The result is an errno value, with 0
    // for success.
    EXPECT_EQ(write_in_full(-1, text.data(), text.size(), halting_write), 0);
    EXPECT_EQ(written, text);
    EXPECT_EQ(write_in_full(-1, text.data(), text.size(), full_write), ENOSPC);
    EXPECT_EQ(write_in_full(-1, text.data(), text.size(), failing_write), EIO);
    // With nothing to write, the result is 0 even though this writer would fail if called.
    EXPECT_EQ(write_in_full(-1, text.data(), 0, failing_write), 0);
}

class WritePlace : public test::in_scratch_folder {};

TEST_F(WritePlace, IsTheFileALinkLeadsToAndAStreamForAnythingButAPlainFile) {
    folder_.make_folder("etc");
    folder_.write("etc/real.conf", "x", 0640);
    ASSERT_EQ(::symlink("etc/real.conf", "link"), 0);
    ASSERT_EQ(::symlink("etc/none", "dangling"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    // A file named directly keeps the path as given, while a link is replaced by the path of the
    // file it leads to, so that a rename would not overwrite the link.
    const std::string real = folder_.file("etc/real.conf");
    const struct {
        const char* name;
        place_kind kind;
        std::string path;
    } cases[] = {
        {"missing", place_kind::new_file, "missing"},
        {"etc/real.conf", place_kind::plain_file, "etc/real.conf"},
        {"link", place_kind::plain_file, real},
        {"fifo", place_kind::stream, "fifo"},
        {"/dev/zero", place_kind::stream, "/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result<write_place> place = place_of(c.name);
        ASSERT_TRUE(place.ok()) << describe(place.error);
        EXPECT_EQ(place.value.kind, c.kind);
        EXPECT_EQ(place.value.path, c.path);
        if (c.kind == place_kind::plain_file) {
            EXPECT_EQ(place.value.identity.mode, 0640u);
        }
    }
    // The link exists but its end does not, which is an error, unlike a name that is simply
    // missing and counts as a new file.
    result<write_place> dangling = place_of("dangling");
    EXPECT_TRUE(dangling.error.is(error_kind::dangling_link)) << describe(dangling.error);
}

TEST_F(WritePlace, StandardOutputByAnyNameIsStandardOutput) {
    folder_.write("screen", "");
    // Done in a child because dup2 replaces standard output, which the test runner still needs.
    const support::exit_status end = support::run_forked([] {
        const int fd = ::open("screen", O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 2;
        // The file is a plain one, yet being open as standard output takes precedence over that.
        const bool named = place_of("screen").value.kind == place_kind::standard_output;
        const bool by_link = place_of("/dev/stdout").value.kind == place_kind::standard_output;
        return named && by_link ? 0 : 1;
    });
    EXPECT_TRUE(end.exited_with(0)) << end.describe();
}

}  // namespace
