/*
 * Drives the record scanner, the appender, the number counters and the file rewriter against real
 * files, and checks both the status they return and the bytes they leave. Helpers encode single
 * customers and bills into byte strings, which tests join, cut short or extend with stray bytes to
 * set up a file and to state what it should hold afterwards. Failures come from failing_sys
 * objects or from replacing the write entry of the table that storage::sys() returns. That table
 * is shared by the whole process, so a replaced entry has to be put back before a test can leave.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "failing_sys.hpp"
#include "fixtures.hpp"
#include "storage/bill_rewrite.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/record_append.hpp"
#include "storage/record_rewrite.hpp"
#include "storage/record_scan.hpp"
#include "storage/records.hpp"
#include "support/file_identity.hpp"

namespace {

using namespace storage;
using test::failing_sys;
using test::op;

// The string is built from pointer and length, so zero bytes inside the image are kept instead of
// ending it. Tests compare whole files with these strings, which relies on equal arguments giving
// equal bytes.
std::string customer_bytes(std::int32_t id, const char* name = "C", float price = 1.5f) {
    customer c;
    c.name = make_name(name);
    c.number = id;
    c.price = price;
    customer_image image = encode(c);
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

std::string bill_bytes(std::int32_t id, std::int32_t cid = 1, std::int32_t unit = 10) {
    bill b;
    b.number = id;
    b.customer_number = cid;
    b.name = make_name("B");
    b.price = 2.0f;
    b.units = unit;
    bill_image image = encode(b);
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

// Gathers bill numbers in the order the scan meets them. The callback returns false to ask for the
// next record; true would end the scan.
std::vector<std::int32_t> scanned_bill_ids() {
    std::vector<std::int32_t> ids;
    status s = scan_records(bill_file, bill_layout::size, [&](const unsigned char* image) {
        ids.push_back(bill_number_of(image));
        return false;
    });
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. After a failed scan the numbers gathered so far are still returned.
    EXPECT_TRUE(s.ok()) << describe(s);
    return ids;
}

// Opens and appends in one call, so a test that injects a failure gets its status back whichever
// of the two steps met it.
status append_customer(std::int32_t id) {
    record_appender appender;
    if (status s = appender.open(customer_file, customer_layout::size); !s.ok()) return s;
    std::string image = customer_bytes(id);
    return appender.append(reinterpret_cast<const unsigned char*>(image.data()));
}

class Scan : public test::in_scratch_folder {};

TEST_F(Scan, ThreeRecordsGiveThreeDistinctRecords) {
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2) + bill_bytes(3));
    EXPECT_EQ(scanned_bill_ids(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(Scan, TrailingPartialRecordIsIgnored) {
    // The third bill is cut to its first 17 bytes, so the scan has to tell a whole record from a
    // remainder by length alone.
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2) + bill_bytes(3).substr(0, 17));
    EXPECT_EQ(scanned_bill_ids(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(Scan, MissingFileIsEmpty) {
    // The helper also expects a successful status, so a missing file has to count as no records
    // and not as an error.
    EXPECT_TRUE(scanned_bill_ids().empty());
}

TEST_F(Scan, RecordsAcrossBlockBoundariesAreWhole) {
    // Enough records to span several blocks, none of them cut or repeated.
    const int n = static_cast<int>(3 * record_reader::block_bytes / bill_layout::size) + 5;
    std::string all;
    // Numbers rise by one from 1, so a record lost, repeated or shifted at a block boundary
    // displaces the numbers after it and shows up in the place-by-place check below.
    for (int i = 1; i <= n; ++i) all += bill_bytes(i);
    folder_.write(bill_file, all + "xyz");
    std::vector<std::int32_t> ids = scanned_bill_ids();
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(ids[static_cast<std::size_t>(i)], i + 1);
}

TEST_F(Scan, StopsAtTheFirstMatch) {
    // Both records carry number 4 and differ only in name. The callback notes the name before it
    // returns true, so a scan that went on would add "second" to the list.
    folder_.write(customer_file, customer_bytes(4, "first") + customer_bytes(4, "second"));
    std::vector<std::string> seen;
    ASSERT_TRUE(scan_records(customer_file, customer_layout::size, [&](const unsigned char* image) {
                    seen.emplace_back(name_text(decode_customer(image).name));
                    return customer_number_of(image) == 4;
                }).ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

// Readers one after another share the process's block buffer; two open at
// once each read their own file through a buffer of their own.
TEST_F(Scan, ReadersAtOnceKeepTheirOwnBlocksAndLaterOnesReuseABuffer) {
    const int n = static_cast<int>(2 * record_reader::block_bytes / bill_layout::size);
    std::string bills, customers;
    for (int i = 1; i <= n; ++i) {
        bills += bill_bytes(i);
        // Customers are numbered n + 1 to 2n, apart from the bills' 1 to n, so a block holding the
        // other file's records cannot pass the number checks.
        customers += customer_bytes(n + i);
    }
    folder_.write(bill_file, bills);
    folder_.write(customer_file, customers);
    // Kept only to compare addresses. It outlives the reader that supplied it and is never read
    // through.
    const unsigned char* first_block = nullptr;
    {
        record_reader reader;
        ASSERT_TRUE(reader.open(bill_file, bill_layout::size).ok());
        result<record_block> block = reader.next_block();
        ASSERT_TRUE(block.ok());
        first_block = block.value.records;
    }
    record_reader on_bills, on_customers;
    ASSERT_TRUE(on_bills.open(bill_file, bill_layout::size).ok());
    ASSERT_TRUE(on_customers.open(customer_file, customer_layout::size).ok());
    std::int32_t next_bill = 1, next_customer = n + 1;
    for (;;) {
        // Both blocks are fetched before either is examined. Were the two readers on one buffer,
        // the customers' read would already have overwritten the bills by the time they are
        // checked.
        result<record_block> b = on_bills.next_block();
        result<record_block> c = on_customers.next_block();
        ASSERT_TRUE(b.ok() && c.ok());
        // True only on the first pass, before any bill has been counted. The first reader is gone
        // by then, so the reader opened next is expected to get the very same buffer.
        if (next_bill == 1) {
            EXPECT_EQ(b.value.records, first_block);
        }
        if (b.value.count > 0 && c.value.count > 0) {
            EXPECT_NE(b.value.records, c.value.records);
        }
        for (std::size_t i = 0; i < b.value.count; ++i)
            ASSERT_EQ(bill_number_of(b.value.records + i * bill_layout::size), next_bill++);
        for (std::size_t i = 0; i < c.value.count; ++i)
            ASSERT_EQ(customer_number_of(c.value.records + i * customer_layout::size),
                      next_customer++);
        // The two files need not run out on the same pass, so a reader at its end may be asked
        // again and must then give another successful, empty block.
        if (b.value.count == 0 && c.value.count == 0) break;
    }
    EXPECT_EQ(next_bill, n + 1);
    EXPECT_EQ(next_customer, 2 * n + 1);
}

// A copy reads larger blocks than a scan. Readers of either size, one
// after another, hand the process's buffer on: each reads the whole file,
// its blocks no larger than its own size, through a buffer that holds them.
TEST_F(Scan, ReadersOfScanAndCopyBlocksOneAfterAnotherReadEveryRecordOnce) {
    // Enough bills for two of the larger blocks and five more, so readers of both sizes have to go
    // through several reads.
    const int n = static_cast<int>(2 * record_reader::copy_block_bytes / bill_layout::size) + 5;
    std::string all;
    for (int i = 1; i <= n; ++i) all += bill_bytes(i);
    folder_.write(bill_file, all + "xyz");
    // The order covers a larger block after a smaller one, a smaller after a larger, and two equal
    // ones in a row, so a buffer handed on is tried in each of these changes of size.
    for (std::size_t block :
         {record_reader::block_bytes, record_reader::copy_block_bytes, record_reader::block_bytes,
          record_reader::block_bytes, record_reader::copy_block_bytes}) {
        SCOPED_TRACE("blocks of " + std::to_string(block) + " bytes");
        record_reader reader(block);
        ASSERT_TRUE(reader.open(bill_file, bill_layout::size).ok());
        std::int32_t next = 1;
        std::size_t largest = 0;
        for (;;) {
            result<record_block> b = reader.next_block();
            ASSERT_TRUE(b.ok());
            if (b.value.count == 0) break;
            largest = std::max(largest, b.value.count);
            for (std::size_t i = 0; i < b.value.count; ++i)
                ASSERT_EQ(bill_number_of(b.value.records + i * bill_layout::size), next++);
        }
        EXPECT_EQ(next, n + 1);
        // A record cut by one read is whole in the next block.
        EXPECT_LE(largest, block / bill_layout::size + 1);
        // At least one block has to be full. With blocks of 100 bytes and records of 30, say, the
        // bounds are 3 and 4: a read gives 3 records and leaves 10 bytes, and once the bytes left
        // over reach 20 the next 100 complete a fourth.
        EXPECT_GE(largest, block / bill_layout::size);
    }
}

TEST_F(Scan, ReadFailureIsReported) {
    folder_.write(bill_file, bill_bytes(1));
    // No error number is given here, so the EIO expected below is the injector's default, and it
    // must reach the caller's status unchanged.
    failing_sys fail(op::read);
    status s =
        scan_records(bill_file, bill_layout::size, [](const unsigned char*) { return false; });
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.err, EIO);
}

class Append : public test::in_scratch_folder {};

// In a folder its group shares, a new record file gets the shared mode
// after it is made; one that cannot be given it is not left behind.
TEST_F(Append, ANewFileInASharedFolderThatCannotGetItsModeIsRemoved) {
    ASSERT_EQ(::mkdir("shared", 02770), 0);
    // mkdir takes the umask's bits away from the mode it is given, so the mode is set again to be
    // exactly 02770. The leading 2 is the set-group-ID bit, which on a directory makes new files
    // take the directory's group.
    ASSERT_EQ(::chmod("shared", 02770), 0);
    const std::string path = std::string("shared/") + customer_file;
    status s = status::success();
    {
        // EPERM is chosen explicitly because the message expected below ends with its text. The
        // inner block ends the injection before the second open, which has to succeed.
        failing_sys failing(op::fchmod, 1, EPERM);
        record_appender appender;
        s = appender.open(path.c_str(), customer_layout::size);
    }
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(describe(s), "chmod " + path + ": Operation not permitted");
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // Given the mode, the file is made and kept.
    record_appender appender;
    ASSERT_TRUE(appender.open(path.c_str(), customer_layout::size).ok());
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST_F(Append, CreatesTheFileWithOneWholeRecord) {
    ASSERT_TRUE(append_customer(1).ok());
    EXPECT_EQ(folder_.contents(customer_file), customer_bytes(1));
}

TEST_F(Append, CutsAPartialTailBeforeTheNewRecord) {
    // Eleven bytes of a second record stand at the end. Left in place, they would shift the new
    // record and all later ones by eleven bytes from where a reader looks for them.
    folder_.write(customer_file, customer_bytes(1) + customer_bytes(2).substr(0, 11));
    ASSERT_TRUE(append_customer(3).ok());
    EXPECT_EQ(folder_.contents(customer_file), customer_bytes(1) + customer_bytes(3));
}

TEST_F(Append, FailedWriteOrFlushLeavesTheOldRecordsOnly) {
    for (op o : {op::write, op::fsync}) {
        SCOPED_TRACE(test::op_name(o));
        // Written afresh for each failure. The tail "part" is absent from the expected contents,
        // so the cut of the old tail stands even when the append itself fails.
        folder_.write(customer_file, customer_bytes(1) + "part");
        {
            failing_sys fail(o, 1, o == op::write ? ENOSPC : EIO);
            EXPECT_FALSE(append_customer(2).ok());
        }
        EXPECT_EQ(folder_.contents(customer_file), customer_bytes(1));
    }
}

TEST_F(Append, FailedDirectoryFlushOfANewFileTakesTheRecordBack) {
    // The first fsync is the file's, the second the new directory entry's.
    failing_sys fail(op::fsync, 2);
    EXPECT_FALSE(append_customer(1).ok());
    // By the second fsync the record has been written and the file flushed, so empty contents mean
    // that the append was undone, not that it never began.
    EXPECT_EQ(folder_.contents(customer_file), "");
}

TEST_F(Append, ShortWritesAreCompleted) {
    // Writes at most 5 bytes a call, so the append reaches the full record only if it goes on from
    // where each short write stopped. The replacement calls real_sys() because going through sys()
    // would call itself.
    storage::sys().write = [](int fd, const void* b, size_t n) -> ssize_t {
        return storage::real_sys().write(fd, b, n > 5 ? 5 : n);
    };
    status s = append_customer(9);
    // Put back before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the capped write in place for the tests that follow.
    storage::sys() = storage::real_sys();
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(folder_.contents(customer_file), customer_bytes(9));
}

TEST_F(Append, InterruptedWritesAreRetried) {
    // Static so that the lambda can use it without a capture. It is cleared on the next line
    // because a static keeps its value if the test is run again in the same process.
    static bool interrupted = false;
    interrupted = false;
    storage::sys().write = [](int fd, const void* b, size_t n) -> ssize_t {
        if (!interrupted) {
            interrupted = true;
            errno = EINTR;
            return -1;
        }
        return storage::real_sys().write(fd, b, n);
    };
    status s = append_customer(9);
    storage::sys() = storage::real_sys();
    ASSERT_TRUE(s.ok());
    // Shows that the replacement was really called, without which the matching contents would
    // prove nothing about retries.
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(folder_.contents(customer_file), customer_bytes(9));
}

class Counter : public test::in_scratch_folder {};

TEST_F(Counter, MissingCounterStartsAtOne) {
    result<std::int32_t> n = issue_customer_number();
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value, 1);
    EXPECT_EQ(folder_.contents(customer_counter_file), "1");
}

TEST_F(Counter, FortyOneGivesFortyTwo) {
    // The file holds the last number issued, not the next one, so 41 leads to 42 and 42 is also
    // what is stored.
    folder_.write(bill_counter_file, "41");
    result<std::int32_t> n = issue_bill_number();
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value, 42);
    EXPECT_EQ(folder_.contents(bill_counter_file), "42");
    EXPECT_FALSE(folder_.exists("bi.txt.new"));
}

TEST_F(Counter, SequencesAreIndependent) {
    ASSERT_EQ(issue_customer_number().value, 1);
    ASSERT_EQ(issue_bill_number().value, 1);
    ASSERT_EQ(issue_bill_number().value, 2);
    EXPECT_EQ(issue_customer_number().value, 2);
}

TEST_F(Counter, DamagedOrMissingCounterContinuesAfterTheHighestRecord) {
    // The highest number, 17, is in the middle and the last record has 5. Getting 18 therefore
    // takes a look at all records, where the last one alone would give 6.
    folder_.write(customer_file, customer_bytes(3) + customer_bytes(17) + customer_bytes(5));
    // No text, no digits, only blanks, a negative number, one too large for 32 bits, and, for the
    // null pointer, no file at all. The file is set up again on each round because the round
    // before has stored 18 in it.
    const char* const contents[] = {"", "junk", "  \n", "-4", "99999999999", nullptr};
    for (const char* content : contents) {
        SCOPED_TRACE(content == nullptr ? "<missing>" : content);
        if (content == nullptr) {
            ::unlink(customer_counter_file);
        } else {
            folder_.write(customer_counter_file, content);
        }
        result<std::int32_t> n = issue_customer_number();
        ASSERT_TRUE(n.ok());
        EXPECT_EQ(n.value, 18);
    }
}

// The counter says the last number issued, but is never trusted to be
// behind its records: the next number is above the last whole record too.
TEST_F(Counter, NeverGoesBackBehindTheLastRecord) {
    // Each expected number is one above the larger of the counter and the last whole record. "1e3"
    // reads as 1 and the last bill is 3, so 4 comes next; with a counter of 5 and bills ending in
    // 4, it is 6.
    struct {
        const char* what;
        const char* counter;
        std::vector<std::int32_t> records;  // bill numbers, in file order
        std::string tail;                   // bytes after the whole records
        std::int32_t next;
    } cases[] = {
        {"leading digits of a damaged counter", "1e3", {1, 2, 3}, "", 4},
        {"a hexadecimal counter reads as 0", "0x10", {1, 2, 3}, "", 4},
        {"restored from an old backup", "2", {1, 2, 3, 4, 5, 6, 7}, "", 8},
        {"an old counter and a torn append", "1", {1, 2, 3}, "torn", 4},
        {"counter ahead of the records", "41", {1, 2, 3}, "", 42},
        {"bills of two sessions crossed", "5", {1, 2, 3, 5, 4}, "", 6},
        {"crossed, highest deleted since", "5", {1, 2, 4}, "", 6},
        {"no records at all", "3", {}, "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        for (std::int32_t number : c.records) bytes += bill_bytes(number);
        folder_.write(bill_file, bytes + c.tail);
        folder_.write(bill_counter_file, c.counter);
        result<std::int32_t> n = issue_bill_number();
        ASSERT_TRUE(n.ok()) << describe(n.error);
        EXPECT_EQ(n.value, c.next);
        EXPECT_EQ(folder_.contents(bill_counter_file), std::to_string(c.next));
        // Issuing a number only reads the bill file. Even a torn tail stays as it is; cutting it
        // is left to the append.
        EXPECT_EQ(folder_.contents(bill_file), bytes + c.tail);
    }
}

TEST_F(Counter, CustomersOneToThreeAndADamagedCounterGiveFour) {
    folder_.write(customer_file, customer_bytes(1) + customer_bytes(2) + customer_bytes(3));
    folder_.write(customer_counter_file, "1e3");
    EXPECT_EQ(issue_customer_number().value, 4);
}

// One read of the last record, not a scan: with a valid counter, a read of
// the record file from its start is never made.
TEST_F(Counter, ReadsOnlyTheLastRecordOfALongFile) {
    std::string bytes;
    const int n = static_cast<int>(3 * record_reader::block_bytes / customer_layout::size);
    for (int i = 1; i <= n; ++i) bytes += customer_bytes(i);
    folder_.write(customer_file, bytes);
    // A readable counter, so no search through all records is called for, but one that is behind
    // them: the number issued has to come from the last record, n.
    folder_.write(customer_counter_file, "7");
    // The counter takes two reads (its text, then the end of the file); any
    // further read would be a scan.
    failing_sys fail(op::read, 3);
    result<std::int32_t> next = issue_customer_number();
    ASSERT_TRUE(next.ok()) << describe(next.error);
    EXPECT_EQ(next.value, n + 1);
}

TEST_F(Counter, UnreadableLastRecordIssuesNothing) {
    folder_.write(customer_file, customer_bytes(1) + customer_bytes(2));
    folder_.write(customer_counter_file, "1");
    {
        // The last record is fetched with pread, so failing that call leaves the counter's own
        // read working. Without the last record the counter cannot be checked, and no number may
        // be issued or stored.
        failing_sys fail(op::pread);
        EXPECT_FALSE(issue_customer_number().ok());
    }
    EXPECT_EQ(folder_.contents(customer_counter_file), "1");
}

TEST_F(Counter, ParsesLikePercentD) {
    // A text with no usable number gives nullopt. Leading white space and one sign are accepted
    // and reading stops at the first other character, so "12abc" is 12 and "+-3" is nothing. Zero
    // is valid, while -1 and 2147483648 lie outside the accepted range of 0 to 2147483647.
    struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"41", 41},
        {" \n 7", 7},
        {"12abc", 12},
        {"+5", 5},
        {"0", 0},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-1", std::nullopt},
        {"2147483648", std::nullopt},
        {"+-3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_counter(c.text), c.value);
    }
}

TEST_F(Counter, AtTheLargestValueIssuesNothing) {
    // The largest 32-bit signed value: one more would overflow, so the call has to fail and leave
    // the counter alone.
    folder_.write(customer_counter_file, "2147483647");
    result<std::int32_t> n = issue_customer_number();
    EXPECT_FALSE(n.ok());
    EXPECT_EQ(folder_.contents(customer_counter_file), "2147483647");
}

TEST_F(Counter, UnreadableCounterIsNotGuessedFromRecords) {
    folder_.write(customer_counter_file, "9");
    // A counter that cannot be read differs from one whose text is damaged. Its real value may be
    // higher than any record's number, so falling back to the records could issue a number twice.
    failing_sys fail(op::read);
    EXPECT_FALSE(issue_customer_number().ok());
}

TEST_F(Counter, FailedReplacementKeepsTheOldNumber) {
    // These are the steps of writing a new counter file and renaming it over the old one.
    // Whichever fails, the old text must survive and the temporary file must be gone.
    for (op o : {op::open, op::write, op::fchown, op::fchmod, op::fsync, op::close, op::rename}) {
        SCOPED_TRACE(test::op_name(o));
        folder_.write(bill_counter_file, "41");
        {
            // The first open reads the old counter; the second creates the new one.
            failing_sys fail(o, o == op::open ? 2 : 1);
            EXPECT_FALSE(issue_bill_number().ok());
        }
        EXPECT_EQ(folder_.contents(bill_counter_file), "41");
        EXPECT_FALSE(folder_.exists("bi.txt.new"));
    }
}

// Sets the umask for as long as the object lives.
class umask_change {
  public:
    // umask() returns the mask it replaces, so one call both sets the new mask and saves the one
    // to restore.
    explicit umask_change(mode_t mask) : before_(::umask(mask)) {}
    ~umask_change() { ::umask(before_); }
    // A copy would restore the mask a second time when it is destroyed, possibly undoing a later
    // change.
    umask_change(const umask_change&) = delete;
    umask_change& operator=(const umask_change&) = delete;

  private:
    mode_t before_;
};

// The word struct is required because stat also names the function. The result starts out zeroed,
// so after a failed call, which is noted as a test failure, the caller still gets defined values.
struct stat stat_of(const char* path) {
    struct stat st {};
    EXPECT_EQ(::stat(path, &st), 0) << path;
    return st;
}

// An owner and group no one on the machine uses, for files given away.
const uid_t stranger_uid = support::unnamed_id(0);
const gid_t stranger_gid = support::unnamed_id(1);

// Clerks share a group: one clerk's tight umask must not shut out the
// others, so a counter's replacement keeps the old counter's bits, and
// (where the process may set them) its owner and group.
TEST_F(Counter, ReplacementKeepsTheCounterIdentity) {
    folder_.write(customer_counter_file, "3", 0660);
    // Only root may give a file to an arbitrary owner. For other users the comparison below is
    // made with the ids the file already has.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(customer_counter_file, stranger_uid, stranger_gid), 0);
    }
    const struct stat before = stat_of(customer_counter_file);
    // Under this mask a file created with 0666 would end up as 0600, so finding 0660 afterwards
    // shows that the mode was carried over from the old counter.
    umask_change tight(077);
    ASSERT_EQ(issue_customer_number().value, 4);
    const struct stat after = stat_of(customer_counter_file);
    // The mask 07777 leaves out the file type, which st_mode holds as well.
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_uid, before.st_uid);
}

TEST_F(Counter, NewCounterGetsTheUmasksBits) {
    umask_change mask(027);
    ASSERT_EQ(issue_bill_number().value, 1);
    // 0666 without the bits of 027 is 0640: with no old counter to copy from, the umask decides.
    EXPECT_EQ(stat_of(bill_counter_file).st_mode & 07777, 0640u);
}

TEST_F(Counter, StaleTemporaryFromACrashIsReplaced) {
    // A leftover under the temporary name must neither stop the new counter from being written nor
    // leave its "junk" in it.
    folder_.write("cus.txt.new", "junk");
    ASSERT_EQ(issue_customer_number().value, 1);
    EXPECT_EQ(folder_.contents(customer_counter_file), "1");
    EXPECT_FALSE(folder_.exists("cus.txt.new"));
}

class Rewrite : public test::in_scratch_folder {};

TEST_F(Rewrite, DropsEveryRecordWithTheNumberAndKeepsTheOrder) {
    // Number 2 stands both in the middle and at the end, so the rewrite has to go on after the
    // first match and still keep 1 before 3.
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2) + bill_bytes(3) + bill_bytes(2));
    result<dropped_bills> r = drop_bills(2);
    ASSERT_TRUE(r.ok()) << describe(r.error);
    EXPECT_TRUE(r.value.replaced);
    EXPECT_EQ(r.value.count, 2);
    EXPECT_EQ(folder_.contents(bill_file), bill_bytes(1) + bill_bytes(3));
    EXPECT_FALSE(folder_.exists(bill_rewrite_file));
}

TEST_F(Rewrite, FirstAndLastAcrossBlocks) {
    const int n = static_cast<int>(2 * record_reader::block_bytes / bill_layout::size) + 3;
    std::string all;
    for (int i = 1; i <= n; ++i) all += bill_bytes(i);
    folder_.write(bill_file, all);
    ASSERT_EQ(drop_bills(1).value.count, 1);
    ASSERT_EQ(drop_bills(n).value.count, 1);
    // After both drops, what remains is the original without its first and last records: it starts
    // one record in and is n - 2 records long.
    EXPECT_EQ(folder_.contents(bill_file),
              all.substr(bill_layout::size, (n - 2) * bill_layout::size));
}

TEST_F(Rewrite, AbsentNumberKeepsTheFileByteForByte) {
    const std::string before = bill_bytes(1) + bill_bytes(2);
    folder_.write(bill_file, before);
    result<dropped_bills> r = drop_bills(7);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.count, 0);
    EXPECT_EQ(folder_.contents(bill_file), before);
    EXPECT_FALSE(folder_.exists(bill_rewrite_file));
}

TEST_F(Rewrite, MissingBillFileBecomesAnEmptyOne) {
    result<dropped_bills> r = drop_bills(1);
    // Dropping from a file that does not exist succeeds and counts as a replacement, because
    // afterwards an empty file is there.
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value.replaced);
    EXPECT_TRUE(folder_.exists(bill_file));
    EXPECT_EQ(folder_.contents(bill_file), "");
}

TEST_F(Rewrite, KeepsThePermissionBits) {
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2));
    ASSERT_EQ(::chmod(bill_file, 0640), 0);
    ASSERT_TRUE(drop_bills(1).ok());
    struct stat st {};
    ASSERT_EQ(::stat(bill_file, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Rewrite, KeepsOwnerAndGroupWhereTheyMayBeSet) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    // Mode 0604 gives others more than the group, and the mask of 077 set below would turn a plain
    // 0666 into 0600, so the mode checked at the end can only come from the old file.
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2), 0604);
    ASSERT_EQ(::chown(bill_file, stranger_uid, stranger_gid), 0);
    umask_change tight(077);
    ASSERT_TRUE(drop_bills(1).ok());
    const struct stat after = stat_of(bill_file);
    EXPECT_EQ(after.st_uid, stranger_uid);
    EXPECT_EQ(after.st_gid, stranger_gid);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(folder_.contents(bill_file), bill_bytes(2));
}

TEST_F(Rewrite, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
    folder_.write("precious", "do not touch");
    // Opening the temporary name for writing through this link would overwrite "precious". The
    // rewrite has to put a file of its own at that name instead.
    ASSERT_EQ(::symlink("precious", bill_rewrite_file), 0);
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2));
    ASSERT_TRUE(drop_bills(1).ok());
    EXPECT_EQ(folder_.contents("precious"), "do not touch");
    EXPECT_EQ(folder_.contents(bill_file), bill_bytes(2));
}

TEST_F(Rewrite, AnyFailureBeforeTheRenameLeavesTheBillFileAsItWas) {
    // The stray bytes at the end are part of the comparison: a failed rewrite may not even tidy up
    // a partial record.
    const std::string before = bill_bytes(1) + bill_bytes(2) + bill_bytes(3) + "tail";
    // Each entry names a call and which occurrence of it fails. Both opens, of the old file and of
    // the new one, are covered, and unlink is listed too, so a failure to remove something at the
    // temporary name also has to stop the rewrite.
    struct {
        op which;
        int nth;
    } points[] = {
        {op::open, 1},  {op::open, 2},   {op::read, 1},   {op::fstat, 1},
        {op::write, 1}, {op::fchown, 1}, {op::fchmod, 1}, {op::fsync, 1},
        {op::close, 1}, {op::rename, 1}, {op::unlink, 1},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::string(test::op_name(p.which)) + " #" + std::to_string(p.nth));
        folder_.write(bill_file, before);
        // Declared outside the block so that the result outlives the injector, and the file checks
        // below run with working calls.
        result<dropped_bills> r;
        {
            failing_sys fail(p.which, p.nth);
            r = drop_bills(2);
        }
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.value.replaced);
        EXPECT_EQ(r.value.count, 0);
        EXPECT_EQ(folder_.contents(bill_file), before);
        EXPECT_FALSE(folder_.exists(bill_rewrite_file));
    }
}

TEST_F(Rewrite, FailedDirectoryFlushAfterTheRenameIsReportedAsReplaced) {
    folder_.write(bill_file, bill_bytes(1) + bill_bytes(2));
    result<dropped_bills> r;
    {
        failing_sys fail(op::fsync, 2);  // the first fsync is the new file's
        r = drop_bills(1);
    }
    EXPECT_FALSE(r.ok());
    // An error status does not mean that the old file is still there. Once the rename is done the
    // bill is gone from the file, so replaced and count have to tell the caller so beside the
    // error.
    EXPECT_TRUE(r.value.replaced);
    EXPECT_EQ(r.value.count, 1);
    EXPECT_EQ(folder_.contents(bill_file), bill_bytes(2));
}

// A customer put back into the customer file: before the first record of
// a higher number, wherever a block of the reader ends, or at the end.
struct insert_case {
    const char* what;
    std::vector<std::int32_t> numbers;  // of the file before
    std::int32_t inserted;
    std::size_t at;  // the place it takes, from 0
};

// Gives the numbers 1 to last with one left out: one_to(5, 3) is 1, 2, 4, 5. The gap is where a
// test then inserts the missing record.
std::vector<std::int32_t> one_to(std::int32_t last, std::int32_t without) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t n = 1; n <= last; ++n) {
        if (n != without) numbers.push_back(n);
    }
    return numbers;
}

// Customer records in a block of the reader, the next one cut by its end.
constexpr auto per_block =
    static_cast<std::int32_t>(record_reader::block_bytes / customer_layout::size);

TEST_F(Rewrite, InsertsARecordBeforeTheFirstOfAHigherNumber) {
    const auto block_end = static_cast<std::size_t>(per_block);
    // The place is that of the first higher number, or the end if there is none. Inserting 5 into
    // 1, 9, 2 gives place 1, before the 9, whatever follows. With per_block + 1 missing, the
    // numbers 1 to per_block fill places 0 to per_block - 1, so the record goes to place
    // per_block; with per_block missing, it goes one place earlier.
    const insert_case cases[] = {
        {"into an empty file", {}, 7, 0},
        {"before the first", {2, 3}, 1, 0},
        {"in a gap", {1, 2, 5}, 3, 2},
        {"at the end", {1, 2}, 8, 2},
        {"after a number it equals", {1, 3, 4}, 3, 2},
        {"among numbers that do not rise", {1, 9, 2}, 5, 1},
        {"as the first of the second block", one_to(per_block + 3, per_block + 1), per_block + 1,
         block_end},
        {"as the last of the first block", one_to(per_block + 3, per_block), per_block,
         block_end - 1},
    };
    for (const insert_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before;
        for (std::int32_t n : c.numbers) before += customer_bytes(n, "old");
        // A partial record at the end is no record, and is not copied.
        folder_.write(customer_file, before + "torn");
        // Name and price differ from those of the "old" records, so where the file already has a 3
        // the comparison can tell which of the two comes first.
        const std::string inserted = customer_bytes(c.inserted, "back", 4.0f);
        record_rewrite rewrite;
        ASSERT_TRUE(
            rewrite.begin(customer_file, customer_rewrite_file, customer_layout::size).ok());
        ASSERT_TRUE(rewrite
                        .copy_inserting(customer_layout::number,
                                        reinterpret_cast<const unsigned char*>(inserted.data()))
                        .ok());
        ASSERT_TRUE(rewrite.commit().ok());
        std::string expected = before;
        // The place is turned into a byte offset. The text "torn" was never added to this string,
        // so a copied tail would make the comparison fail.
        expected.insert(c.at * customer_layout::size, inserted);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // files of binary records.
        EXPECT_TRUE(folder_.contents(customer_file) == expected)
            << "the record back is not at place " << c.at;
        EXPECT_FALSE(folder_.exists(customer_rewrite_file));
    }
}

}  // namespace
