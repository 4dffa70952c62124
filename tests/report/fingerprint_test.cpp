// How check compares a bill's name with its customer's without keeping the
// customers' names: the fingerprint of a name, and the customer's record
// read again from cust.txt, which has the last word.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/check/check_records.hpp"
#include "report/check/customer_table.hpp"
#include "report/check/findings.hpp"
#include "report/check/name_fingerprint.hpp"
#include "report/check/number_tally.hpp"
#include "report/formats/output_stream.hpp"
#include "report/register_snapshot.hpp"
#include "report_runs.hpp"
#include "storage/file.hpp"
#include "storage/records.hpp"
#include "storage/status.hpp"
#include "support/quote.hpp"
#include "support/scratch_folder.hpp"

namespace {

// Keys as a random draw gives them.
const report::name_fingerprint::key fixed_keys[] = {
    {0xf2a74de452e6b438ULL, 0x6513270e269e0d37ULL, 0x0c5c7fd0a6a3a450ULL, 0xd23f0824128b2f33ULL,
     0x1818e811892f902bULL, 0x9531985d5d9dc9f8ULL, 0xe8e25d940ed90475ULL, 0x36f675cc81e74ef5ULL},
    {0x1600a35a099950d8ULL, 0x6b0d549b6f03675aULL, 0x3d9c172411e20b8fULL, 0x8d116ece1738f7d9ULL,
     0x0f21ddb66cad4a26ULL, 0x90c192cfd3ac94afULL, 0xf28c105d1fb17c23ULL, 0xa170b33839263059ULL},
    {0x953f48f1a09f76b5ULL, 0x0fd630f1f29d0da9ULL, 0x95e60af593bd04cfULL, 0x0cb1e29c658cda14ULL,
     0x3898d190f9ebdaccULL, 0x8e81973e0becd7b0ULL, 0x2217beaddbc496cbULL, 0x6b4cb2424a23d596ULL},
};

// The fingerprint gets a bare pointer and no length, so it must be given a whole name field and
// not just the characters of the name. The string that holds the field lives until the call has
// returned.
std::uint64_t fingerprint_of(const report::name_fingerprint& f, const std::string& name) {
    const std::string field = report_test::name_field(name);
    return f(reinterpret_cast<const unsigned char*>(field.data()));
}

// Names apart by one byte anywhere, by their length, by words swapped or
// moved to another word of the field: what a weak mix would let agree.
std::vector<std::string> names_that_differ() {
    // Twenty characters fill the name field to its end, so the fingerprint has to stop at the
    // field's end without meeting a zero.
    const std::string full = "ABCDEFGHIJKLMNOPQRST";  // no zero byte
    // Two of these hold the same bytes as the full name in other places: one has its first two
    // groups of eight swapped, the other has its last four bytes moved to the front and the groups
    // of eight reordered behind them.
    std::vector<std::string> names = {"",
                                      "Ann Lee",
                                      "Lee Ann",
                                      "ABCDEFGHIJKLMNOPQRSU",
                                      "IJKLMNOPABCDEFGHQRST",
                                      "QRSTIJKLMNOPABCDEFGH",
                                      std::string(8, '\xff'),
                                      std::string(19, '\xff'),
                                      "\x80",
                                      "\x01"};
    // The 20 beginnings of the full name, from "A" to the whole of it, differ from their
    // neighbours only in where they end.
    for (std::size_t length = 1; length <= full.size(); ++length)
        names.push_back(full.substr(0, length));
    // Puts five other bytes at each of 20 places, 100 names in all. None of the five occurs in the
    // full name, so each result really differs from it; 'a' in place of 'A' differs by a single
    // bit.
    for (std::size_t i = 0; i < full.size(); ++i) {
        for (const char other : {'a', '\x01', '\x7f', '\x80', '\xff'}) {
            std::string changed = full;
            changed[i] = other;
            names.push_back(changed);
        }
    }
    return names;
}

TEST(NameFingerprint, DiffersForNamesThatDiffer) {
    // The fixed keys make a failure repeatable; the drawn one tries a new key on each run.
    std::vector<report::name_fingerprint::key> keys(std::begin(fixed_keys), std::end(fixed_keys));
    keys.push_back(report::name_fingerprint::drawn_key());
    const std::vector<std::string> names = names_that_differ();
    for (const report::name_fingerprint::key& key : keys) {
        const report::name_fingerprint f(key);
        // Fingerprints can be compared only under one key, so each key starts with an empty map.
        std::map<std::uint64_t, std::string> seen;
        for (const std::string& name : names) {
            // emplace leaves an entry that is already there, so the iterator points to the first
            // name that gave this fingerprint. A name listed twice therefore passes, and only two
            // different names with one fingerprint fail.
            const auto [at, added] = seen.emplace(fingerprint_of(f, name), name);
            EXPECT_TRUE(added || at->second == name)
                << support::quoted(name) << " and " << support::quoted(at->second) << " under key "
                << key[0];
        }
    }
}

TEST(NameFingerprint, IsTheSameForTheSameNameWhateverFollowsItsZero) {
    const report::name_fingerprint f(report::name_fingerprint::drawn_key());
    // The fields are built with an explicit length, because a string made from the literal alone
    // would end at the first zero and lose the bytes under test. "Ann Lee", the zero and "old
    // text" are 7 + 1 + 8 = 16 bytes.
    const std::pair<std::string, std::string> same[] = {
        {"Ann Lee", std::string("Ann Lee\0old text", 16)},
        {"Ann Lee", std::string("Ann Lee\0\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 20)},
        {"", std::string("\0Ann Lee", 8)},
        {"ABCDEFGHIJKLMNOPQRS", std::string("ABCDEFGHIJKLMNOPQRS\0", 20)},
    };
    for (const auto& [name, field] : same)
        EXPECT_EQ(fingerprint_of(f, name), fingerprint_of(f, field)) << support::quoted(field);
}

TEST(NameFingerprint, DependsOnTheKey) {
    // With another key each run, no name can be chosen to meet another's.
    const std::string name = "Ann Lee";
    const report::name_fingerprint one(fixed_keys[0]);
    for (const auto& key : {fixed_keys[1], fixed_keys[2], report::name_fingerprint::drawn_key()}) {
        const report::name_fingerprint other(key);
        EXPECT_NE(fingerprint_of(one, name), fingerprint_of(other, name)) << key[0];
    }
    // A key has eight words of 64 bits, so two draws that agree mean a broken draw and not chance.
    EXPECT_NE(report::name_fingerprint::drawn_key(), report::name_fingerprint::drawn_key());
}

// check_bills over bill1.txt, with a table of customers made from one list
// of records and cust.txt holding another: what it says, and how it ends.
struct compared {
    storage::status ended = storage::status::success();
    std::string said;
};

// The two lists of customers go separate ways: in_table is only put into the table in memory,
// in_file is only written to cust.txt. Tests make them differ to see which one the check believes.
compared compare_bills(const std::vector<report_test::customer>& in_table,
                       const std::vector<report_test::customer>& in_file,
                       const std::vector<report_test::bill>& bills) {
    support::scratch_folder folder("report-compare");
    folder.write("cust.txt", report_test::customers_file(in_file));
    folder.write("bill1.txt", report_test::bills_file(bills));
    report::customer_table table;
    for (const report_test::customer& c : in_table) {
        const std::string image = report_test::customer_record(c.number, c.name, c.price);
        table.add(reinterpret_cast<const unsigned char*>(image.data()));
    }
    // The table is sealed after the last customer is added and before the check is given it.
    table.seal();
    storage::result<storage::file> customers =
        storage::file::open(folder.file("cust.txt").c_str(), O_RDONLY, 0);
    storage::result<storage::file> bill_file =
        storage::file::open(folder.file("bill1.txt").c_str(), O_RDONLY, 0);
    storage::result<storage::file> out =
        storage::file::open(folder.file("out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_TRUE(customers.ok() && bill_file.ok() && out.ok());
    report::snapshot_file bills_snapshot;
    bills_snapshot.path = "bill1.txt";
    // The open file moves into the snapshot, which owns it from here on; bill_file is not to be
    // used again.
    bills_snapshot.file = std::move(bill_file.value);
    // The size is counted from the records written, so the check sees whole records only.
    bills_snapshot.size = bills.size() * storage::bill_layout::size;
    report::known_customers known{table, customers.value, {}, {}, {}, {}};
    compared result;
    {
        // The findings write into this stream, so they are finished first and the stream after
        // them. The file is read only once the stream is gone, when nothing can still wait in its
        // buffer.
        report::output_stream stream(out.value);
        report::findings found(report::format::txt, stream, report::advice{});
        found.begin();
        report::number_tally numbers;
        numbers.reserve(bills.size());
        // The status is handed back rather than expected to be good, because one test wants the
        // check to fail.
        result.ended = report::check_bills(bills_snapshot, &known, numbers, found);
        found.finish();
        EXPECT_TRUE(stream.finish().ok());
    }
    result.said = folder.contents("out");
    return result;
}

TEST(BillComparison, TheCustomersRecordReadAgainDecides) {
    // The table holds other names than cust.txt: each bill's fingerprint
    // differs from its customer's, and only the record in the file counts.
    const std::vector<report_test::customer> table = {{1, "Old Ann", 1.0f}, {2, "Old Bo", 1.0f}};
    const std::vector<report_test::customer> file = {{1, "Ann Lee", 1.0f}, {2, "Bo Smith", 1.0f}};
    // The bill agrees with cust.txt and not with the table, so the check must stay silent.
    const compared sound = compare_bills(table, file, {{1, 1, "Ann Lee", 1.0f, 1}});
    EXPECT_TRUE(sound.ended.ok()) << storage::describe(sound.ended);
    EXPECT_EQ(sound.said, "");

    // "Bo" is neither the name in the table nor the one in the file, so this bill must be
    // reported.
    const compared other = compare_bills(table, file, {{1, 2, "Bo", 1.0f, 1}});
    EXPECT_TRUE(other.ended.ok()) << storage::describe(other.ended);
    // The remedy gives the name in the file, not the one the table was made from.
    EXPECT_EQ(other.said,
              "bill1.txt: bill 1 (record 1) carries another name than customer 2; give its "
              "bills the customer's name: `tessarin-edit rename 2 'Bo Smith'`\n");
}

// The table knows two customers but the file holds one record. The name of bill 2 differs from its
// customer's, which sends the check to the second record, past the end of the file. That ends it
// with the status for a file that shrank, and bill 2 is not reported as a finding.
TEST(BillComparison, ACustomerFileShorterThanItsTableEndsTheCheck) {
    const std::vector<report_test::customer> table = {{1, "Ann Lee", 1.0f}, {2, "Bo Smith", 1.0f}};
    const compared cut = compare_bills(table, {{1, "Ann Lee", 1.0f}},
                                       {{1, 1, "Ann Lee", 1.0f, 1}, {2, 2, "Bo", 1.0f, 1}});
    EXPECT_TRUE(cut.ended.is(storage::error_kind::shrank)) << storage::describe(cut.ended);
    EXPECT_EQ(cut.said, "");
}

}  // namespace
