// The links on the way to an output: each followed to where it leads, as
// the kernel would, when it may be; refused, by the name the caller gave,
// when another user may have planted it; a loop and a link to nothing
// refused too.
#include "storage/output_links.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "support/file_identity.hpp"

namespace {

using namespace storage;

class OutputLinks : public test::in_scratch_folder {
  protected:
    void SetUp() override {
        folder_.write("plain", "x");
        folder_.make_folder("sub");
        folder_.write("sub/inner", "y");
        link("link", "plain");
        link("chain", "link");
        link("dirlink", "sub");
        link("sub/up", "../plain");
        link("absolute", folder_.file("sub/inner"));
        link("loop", "loop2");
        link("loop2", "loop");
        link("dangling", "nowhere");
        link("to-dangling", "dangling");
    }

    static void link(const char* at, const std::string& target) {
        ASSERT_EQ(::symlink(target.c_str(), at), 0) << at;
    }
};

TEST_F(OutputLinks, LeadWhereTheKernelWouldGo) {
    const std::string here = folder_.path();
    const struct {
        const char* path;
        std::string followed;
    } cases[] = {
        // No link on the way: the path as given.
        {"plain", "plain"},
        {"missing", "missing"},
        {"./sub/../plain", "./sub/../plain"},
        {"sub/new", "sub/new"},
        // Through links: from the root, with no link left in it.
        {"link", here + "/plain"},
        {"chain", here + "/plain"},
        {"dirlink/inner", here + "/sub/inner"},
        {"dirlink/new", here + "/sub/new"},
        {"dirlink/../plain", here + "/plain"},
        {"sub/up", here + "/plain"},
        {"dirlink/up", here + "/plain"},
        {"absolute", here + "/sub/inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        result<followed_path> got = follow_output_links(c.path);
        ASSERT_TRUE(got.ok()) << describe(got.error);
        EXPECT_EQ(got.value.path, c.followed);
        EXPECT_FALSE(got.value.left_to_kernel);
    }
}

TEST_F(OutputLinks, ALoopOrALinkToNothingIsRefused) {
    result<followed_path> loop = follow_output_links("loop");
    EXPECT_TRUE(loop.error.is(error_kind::failed_call) && loop.error.err == ELOOP)
        << describe(loop.error);
    for (const char* path : {"dangling", "to-dangling", "dirlink/../dangling"}) {
        SCOPED_TRACE(path);
        result<followed_path> got = follow_output_links(path);
        EXPECT_TRUE(got.error.is(error_kind::dangling_link)) << describe(got.error);
        EXPECT_EQ(got.error.path, path);
    }
}

// Each look of the walk failing refuses the path: a link that cannot be
// read, a name that cannot be looked at, or a working folder without a path
// could lead anywhere.
TEST_F(OutputLinks, ALookThatFailsRefusesThePath) {
    const struct {
        test::op call;
        const char* path;
    } cases[] = {
        {test::op::readlink, "link"},
        {test::op::lstat, "plain"},
        {test::op::getcwd, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::op_name(c.call));
        result<followed_path> got;
        {
            test::failing_sys failing(c.call);
            got = follow_output_links(c.path);
            EXPECT_GE(test::failing_sys::calls(), 1) << "the walk made no such call";
        }
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error.err, EIO) << describe(got.error);
    }
}

TEST_F(OutputLinks, StandardOutputByItsLinksIsLeftToTheKernel) {
    for (const char* path : {"/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(path);
        result<followed_path> got = follow_output_links(path);
        ASSERT_TRUE(got.ok()) << describe(got.error);
        EXPECT_TRUE(got.value.left_to_kernel);
        EXPECT_EQ(got.value.path, path);
    }
}

// A link of another user, in a folder its group or anyone may write, or
// one that only its owner may.
TEST_F(OutputLinks, OfAnotherUserAreFollowedOnlyFromAFolderNoOneElseMayWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const uid_t other = support::unnamed_id(1);
    const struct {
        mode_t folder_mode;
        uid_t folder_owner;
        bool followed;
    } cases[] = {
        {0755, 0, true},  {0700, other + 1, true}, {0775, 0, false},  {01777, 0, false},
        {0757, 0, false}, {0775, other, true},     {02770, 0, false},
    };
    folder_.make_folder("planted");
    ASSERT_EQ(::symlink("../plain", "planted/out"), 0);
    ASSERT_EQ(::lchown("planted/out", other, other), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.folder_mode) + " of " + std::to_string(c.folder_owner));
        ASSERT_EQ(::chown("planted", c.folder_owner, 0), 0);
        ASSERT_EQ(::chmod("planted", c.folder_mode), 0);
        for (const char* path : {"planted/out", "./planted/../planted/out"}) {
            result<followed_path> got = follow_output_links(path);
            if (c.followed) {
                ASSERT_TRUE(got.ok()) << describe(got.error);
                EXPECT_EQ(got.value.path, folder_.file("plain"));
            } else {
                EXPECT_TRUE(got.error.is(error_kind::untrusted_link)) << describe(got.error);
                EXPECT_EQ(got.error.path, path) << "the link by the names given";
            }
        }
    }
}

}  // namespace
