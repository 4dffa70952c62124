// tessarin-report check of a zero-filled register, as a disk fault or a
// careless copy leaves one, run without sanitizers under an address-space
// limit: its findings are written as they are found, so its memory is the
// customer table (8 bytes a record for its name, 4 for its number when the
// numbers do not rise by one, 4 more to index them when they do not rise)
// and 4 bytes a bill at the most, whatever the damage; memory it cannot
// have is said, never an abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr std::int64_t records = 4000000;
constexpr long megabyte = 1000 * 1000;

// A register of zero bytes: 4,000,000 customers and as many bills, and two
// counters of 64 zero bytes. Sparse: made at once, read as zeros.
void write_zero_register(const support::scratch_folder& folder) {
    for (const auto& [name, size] :
         {std::pair{"cust.txt", records * 28}, std::pair{"bill1.txt", records * 36},
          std::pair{"cus.txt", std::int64_t{64}}, std::pair{"bi.txt", std::int64_t{64}}}) {
        folder.write(name, "");
        ASSERT_EQ(::truncate(folder.file(name).c_str(), size), 0) << name;
    }
}

// The plain program under RLIMIT_AS of limit bytes, set in the child by the
// shell that then becomes the program. The soft limit alone, which holds it
// all the same: a coverage build lifts it to write its counts at exit.
support::child_process start_limited(const std::string& folder, long limit,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "ulimit -S -v " + std::to_string(limit / 1024) + " && exec \"$0\" \"$@\"",
        TESSARIN_REPORT_PLAIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return support::child_process({.argv = argv, .folder = folder, .whole_input = std::string()});
}

// The time after which a run counts as hung.
constexpr auto hang_limit = support::hang_limit * TESSARIN_SLOWER_BY;

const std::string more = "; `tessarin-report check -O csv` lists them all\n";
const std::string by_hand = "ask who changed it by hand, or restore it from a backup";

std::string expected_report() {
    std::string text;
    for (int record = 2; record <= 21; ++record) {
        text += "cust.txt: record " + std::to_string(record) +
                " carries customer number 0, not above the 0 before it; the program adds "
                "customers only at the end, each number above the last; " +
                by_hand + "\n";
    }
    text +=
        "cust.txt: customer number 0 is on 4000000 records; the menu finds only the first of "
        "them; " +
        by_hand + "\n";
    text += "cust.txt: 3999979 more records whose number does not rise" + more;
    for (int record = 1; record <= 20; ++record) {
        text += "bill1.txt: bill 0 (record " + std::to_string(record) +
                ") carries a bill number the program never issues; the display and a deletion "
                "still find it by that number; " +
                by_hand + "\n";
    }
    text +=
        "bill1.txt: bill number 0 is on 4000000 records; the display shows only the first of "
        "them, and a deletion removes them all; " +
        by_hand + "\n";
    text += "bill1.txt: 3999980 more numbers the program never issues" + more;
    // A second look at the customers, once the bills are read.
    for (int record = 1; record <= 20; ++record) {
        text += "cust.txt: record " + std::to_string(record) +
                " carries customer number 0, a number the program never issues; no correction "
                "takes a number that several records carry: " +
                by_hand + "\n";
    }
    text += "cust.txt: 3999980 more numbers the program never issues" + more;
    const std::string zeros =
        "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
        "\\x00\\x00\\x00\"...";
    for (const auto& [counter, records_file] :
         {std::pair{"cus.txt", "cust.txt"}, std::pair{"bi.txt", "bill1.txt"}}) {
        const std::string gone =
            records_file == std::string("cust.txt") ? "removed customers" : "deleted bills";
        text += std::string(counter) + ": is damaged: it holds " + zeros +
                ", not a number as the program reads it; the program goes by the highest number "
                "in " +
                records_file + "; set it to at least 0: `flock . sh -c 'echo 0 > " + counter +
                "'`; numbers of " + gone +
                " above 0 may have been issued, so take the last backup's counter instead when "
                "it is higher\n";
    }
    return text;
}

TEST(ZeroFilledRegister, IsCheckedWithinItsMemoryUnderTheLimit) {
    support::scratch_folder folder("report-memory");
    write_zero_register(folder);
    support::child_process c = start_limited(folder.path(), 600 * megabyte, {"check"});
    const support::exit_status status = c.finish(support::deadline_after(hang_limit));
    EXPECT_TRUE(status.exited_with(1)) << status.describe() << c.errors();
    EXPECT_EQ(c.errors(), "");
    EXPECT_EQ(c.output(), expected_report());
    // The table of customers, its index and the bills' repeated numbers;
    // 16 MiB beside them for the program itself and its buffers.
    const long bound_kib = static_cast<long>((8 + 4 + 4 + 4) * records / 1024) + 16 * 1024;
    const long peak_kib = c.usage().ru_maxrss;
    EXPECT_LT(peak_kib, bound_kib);
    std::printf("peak resident memory of the check: %ld KiB (bound %ld KiB)\n", peak_kib,
                bound_kib);
}

TEST(ZeroFilledRegister, MemoryThatCannotBeHadIsSaidWithStatusOne) {
    support::scratch_folder folder("report-memory");
    write_zero_register(folder);
    // Room for the program and the bills' numbers (16 MB), not for the
    // customers' names (32 MB).
    const long limit = 36 * megabyte;
    support::child_process c = start_limited(folder.path(), limit, {"check"});
    const support::exit_status status = c.finish(support::deadline_after(hang_limit));
    EXPECT_TRUE(status.exited_with(1)) << status.describe();
    EXPECT_EQ(c.errors(), "tessarin-report: check: out of memory\n");
    // What needs no table is still checked.
    EXPECT_NE(c.output().find("bill1.txt: bill number 0 is on 4000000 records"), std::string::npos)
        << c.output();

    support::child_process summary = start_limited(folder.path(), limit, {"summary"});
    const support::exit_status summed = summary.finish(support::deadline_after(hang_limit));
    EXPECT_TRUE(summed.exited_with(1)) << summed.describe();
    EXPECT_EQ(summary.errors(), "tessarin-report: summary: out of memory\n");
    EXPECT_EQ(summary.output(), "");
}

}  // namespace
