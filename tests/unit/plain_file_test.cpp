/*
 * Checks, in a scratch folder, that opening a file by name accepts a regular file and refuses
 * other kinds of entry under that name, and that a customer number is not issued while such an
 * entry stands in for the record file. The two refusal tests share one table of planted entries;
 * each round plants cust.txt and removes it again, because the next round needs the name free. The
 * last test leaves files aside and checks that an exclusive folder lock is seen through a second
 * descriptor and ends on release.
 */
#include "storage/plain_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures.hpp"
#include "storage/counters.hpp"
#include "storage/folder_lock.hpp"

namespace {

using PlainFile = test::in_scratch_folder;
using FolderLock = test::in_scratch_folder;

struct planted {
    const char* what;
    void (*plant)(const char* name);
};

const planted planted_kinds[] = {
    {"link to a file", [](const char* n) { ASSERT_EQ(::symlink("outside", n), 0); }},
    {"dangling link", [](const char* n) { ASSERT_EQ(::symlink("nowhere", n), 0); }},
    {"FIFO", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0600), 0); }},
    {"directory", [](const char* n) { ASSERT_EQ(::mkdir(n, 0700), 0); }},
    {"link to /dev/zero", [](const char* n) { ASSERT_EQ(::symlink("/dev/zero", n), 0); }},
};

TEST_F(PlainFile, AnythingButARegularFileIsRefusedForEveryUse) {
    // Opened plainly for reading or for writing alone, a FIFO waits for its other end, so these
    // flags also check that the refusal comes without blocking.
    const int uses[] = {O_RDONLY, O_RDWR, O_WRONLY | O_CREAT | O_APPEND};
    folder_.write("outside", "x");
    for (const planted& p : planted_kinds) {
        for (int flags : uses) {
            SCOPED_TRACE(std::string(p.what) + ", flags " + std::to_string(flags));
            p.plant("cust.txt");
            storage::result<storage::file> f = storage::open_plain_file("cust.txt", flags, 0666);
            EXPECT_TRUE(storage::is_not_plain_file(f.error)) << storage::describe(f.error);
            EXPECT_EQ(storage::describe(f.error), "cust.txt is not a plain file");
            EXPECT_FALSE(f.value.is_open());
            EXPECT_FALSE(folder_.exists("nowhere"));  // a dangling link is not created through
            // This removes a link and not its target, so "outside" survives for the later rounds
            // and for the check of its contents.
            std::filesystem::remove(folder_.file("cust.txt"));
        }
    }
    EXPECT_EQ(folder_.contents("outside"), "x");
}

TEST_F(PlainFile, ARegularFileOpensAndAMissingOneIsCreated) {
    storage::result<storage::file> f =
        storage::open_plain_file("bill1.txt", O_WRONLY | O_CREAT | O_APPEND, 0666);
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.value.is_open());
    storage::result<storage::file> g = storage::open_plain_file("missing.txt", O_RDONLY, 0);
    EXPECT_EQ(g.error.err, ENOENT);
    EXPECT_FALSE(storage::is_not_plain_file(g.error));
}

// With the counter missing, the number is rebuilt by a scan of the record
// file: a link to /dev/zero there once made that scan read forever.
TEST_F(PlainFile, CounterRebuildRefusesAPlantedRecordFile) {
    folder_.write("outside", "x");
    for (const planted& p : planted_kinds) {
        SCOPED_TRACE(p.what);
        p.plant("cust.txt");
        storage::result<std::int32_t> n = storage::issue_customer_number();
        EXPECT_TRUE(storage::is_not_plain_file(n.error)) << storage::describe(n.error);
        EXPECT_FALSE(folder_.exists("cus.txt"));
        std::filesystem::remove(folder_.file("cust.txt"));
    }
    EXPECT_EQ(folder_.contents("outside"), "x");
}

TEST_F(FolderLock, ExclusiveWaitsForNoOneWhenFreeAndIsSeenByOthers) {
    storage::folder_lock lock;
    ASSERT_TRUE(lock.acquire(".", storage::folder_lock::kind::exclusive).ok());
    // An flock belongs to the open file, not to the process, so a second open of the folder
    // conflicts even here; LOCK_NB turns the wait into -1.
    int other = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), -1);
    lock.release();
    EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    ::close(other);
}

}  // namespace
