// A file-size limit (`ulimit -f`) fails a write as a full disk does: the
// change is not made, the operator is told why, no partial record and no
// temporary file stays, and a number already issued stays unused, as after
// any failed change. The limits sit at every boundary of the record or of
// the new file: nothing of it fits, one byte, half, all but one, all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::bill_rec;
using support::customer_rec;
using support::folder_snapshot;

constexpr const char* too_large = "File too large";

const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

const std::vector<customer_rec> customers = {
    {"Ann Lee", 1, 5.5f}, {"Bo Ray", 2, 2.25f}, {"Cy Dunn", 3, 8.0f}};
const std::vector<bill_rec> bills = {
    {1, 1, "Ann Lee", 5.5f, 10}, {2, 2, "Bo Ray", 2.25f, 20}, {3, 1, "Ann Lee", 5.5f, 30}};

folder_snapshot register_files() {
    return {{"cust.txt", support::encode_all(customers)},
            {"cus.txt", "3"},
            {"bill1.txt", support::encode_all(bills)},
            {"bi.txt", "3"}};
}

enum class outcome {
    done,            // the limit leaves room for the change
    number_unused,   // the number was issued, its record could not be written
    nothing_issued,  // not even the counter could be written
    nothing_done,    // a deletion: bill1.txt stays as it was
};

struct limit_case {
    std::string name;
    std::string keys;  // after the login
    rlim_t limit;
    outcome expected;
};

const rlim_t customers_size = 3 * support::customer_size;
const rlim_t bills_size = 3 * support::bill_size;
// A deletion of bill 2 leaves two bills in the new file.
const rlim_t kept_size = 2 * support::bill_size;

const std::string registration = "1\nDee Fox\n4.5\n5\n";
const std::string bill_generation = "2\n3\n7\n5\n";
const std::string deletion = "4\n2\n5\n";

const limit_case limit_cases[] = {
    {"RegistrationNoRoomForTheCounter", registration, 0, outcome::nothing_issued},
    {"RegistrationNoByteOfTheRecord", registration, customers_size, outcome::number_unused},
    {"RegistrationOneByte", registration, customers_size + 1, outcome::number_unused},
    {"RegistrationHalf", registration, customers_size + support::customer_size / 2,
     outcome::number_unused},
    {"RegistrationAllButOneByte", registration, customers_size + support::customer_size - 1,
     outcome::number_unused},
    {"RegistrationWholeRecord", registration, customers_size + support::customer_size,
     outcome::done},
    {"BillNoRoomForTheCounter", bill_generation, 0, outcome::nothing_issued},
    {"BillNoByteOfTheRecord", bill_generation, bills_size, outcome::number_unused},
    {"BillOneByte", bill_generation, bills_size + 1, outcome::number_unused},
    {"BillHalf", bill_generation, bills_size + support::bill_size / 2, outcome::number_unused},
    {"BillAllButOneByte", bill_generation, bills_size + support::bill_size - 1,
     outcome::number_unused},
    {"BillWholeRecord", bill_generation, bills_size + support::bill_size, outcome::done},
    {"DeletionNoByteOfTheNewFile", deletion, 0, outcome::nothing_done},
    {"DeletionOneByte", deletion, 1, outcome::nothing_done},
    {"DeletionOneRecordOfTwo", deletion, support::bill_size, outcome::nothing_done},
    {"DeletionOneRecordAndAByte", deletion, support::bill_size + 1, outcome::nothing_done},
    {"DeletionAllButOneByte", deletion, kept_size - 1, outcome::nothing_done},
    {"DeletionWholeNewFile", deletion, kept_size, outcome::done},
};

void PrintTo(const limit_case& c, std::ostream* os) {
    *os << c.name;
}

// What the change leaves and says when it is made, and when it is not.
struct expectation {
    folder_snapshot files;
    std::vector<std::string> said;
    // A bill with no number issued asks no units: the piped run stops there.
    int status = 0;
};

expectation expected(const limit_case& c) {
    folder_snapshot files = register_files();
    if (c.keys == registration) {
        if (c.expected == outcome::nothing_issued)
            return {files, {"\n Error! Customer not added: no customer id could be issued ("}};
        files["cus.txt"] = "4";
        if (c.expected == outcome::number_unused)
            return {files, {"\n Error! Customer not added; customer id 4 stays unused ("}};
        files["cust.txt"].bytes += support::encode(customer_rec{"Dee Fox", 4, 4.5f});
        return {files, {std::string(texts::added) + "4"}};
    }
    if (c.keys == bill_generation) {
        if (c.expected == outcome::nothing_issued)
            return {files, {"\n Error! Bill not generated: no bill id could be issued ("}, 1};
        files["bi.txt"] = "4";
        if (c.expected == outcome::number_unused)
            return {files, {"\n Error! Bill not generated; bill id 4 stays unused ("}};
        files["bill1.txt"].bytes += support::encode(bill_rec{4, 3, "Cy Dunn", 8.0f, 7});
        return {files, {std::string(texts::generated) + "4"}};
    }
    if (c.expected == outcome::nothing_done)
        return {files, {"\n Error! No bill deleted; bill1.txt is unchanged ("}};
    files["bill1.txt"] = support::encode_all(std::vector<bill_rec>{bills[0], bills[2]});
    return {files, {std::string(texts::deleted) + "2" + std::string(texts::deleted_end)}};
}

class UnderAFileSizeLimit : public ::testing::TestWithParam<limit_case> {};

TEST_P(UnderAFileSizeLimit, AChangeIsMadeWholeOrFailsWithItsErrorText) {
    const limit_case& c = GetParam();
    support::scratch_folder folder("fsize");
    folder.restore(register_files());
    const support::run_result r = support::run({.argv = {TESSARIN_PROGRAM},
                                                .folder = folder.path(),
                                                .env = {{"TESSARIN_CONFIG", login().path()}},
                                                .file_size_limit = c.limit},
                                               login().keys() + c.keys);
    const expectation e = expected(c);
    EXPECT_TRUE(r.status.exited_with(e.status))
        << "it ended with " << r.describe_end() << ", expected exit " << e.status << "; it said:\n"
        << r.output;
    EXPECT_EQ(r.errors, "");
    // No partial record, no temporary file: exactly these files.
    EXPECT_EQ(folder.snapshot(), e.files);
    for (const std::string& text : e.said) {
        EXPECT_TRUE(support::contains(r.output, text)) << "no " << text << " in:\n" << r.output;
    }
    EXPECT_EQ(support::contains(r.output, too_large), c.expected != outcome::done) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, UnderAFileSizeLimit, ::testing::ValuesIn(limit_cases),
                         [](const auto& test) { return test.param.name; });

// The helper programs' -o: the new file beside the target is removed when
// the limit cuts it, and the old file stays as it was.
struct output_program {
    std::string name;
    std::vector<std::string> argv;
    std::string input;
    std::string target;
};

const output_program output_programs[] = {
    {"Report", {TESSARIN_REPORT, "bills", "-o", "out.csv"}, "", "out.csv"},
    {"Passwd", {TESSARIN_PASSWD, "-o", "new.conf", "clerk"}, "s3cret\n", "new.conf"},
};

void PrintTo(const output_program& p, std::ostream* os) {
    *os << p.name;
}

class OutputFileUnderALimit : public ::testing::TestWithParam<output_program> {
  protected:
    support::run_result run(std::optional<rlim_t> limit) const {
        return support::run({.argv = GetParam().argv,
                             .folder = folder_.path(),
                             .whole_input = GetParam().input,
                             .file_size_limit = limit},
                            "");
    }
    support::scratch_folder folder_{"fsize-out"};
};

TEST_P(OutputFileUnderALimit, FailsWithStatusOneAndLeavesTheOldFile) {
    const output_program& p = GetParam();
    folder_.restore(register_files());
    const support::run_result whole = run(std::nullopt);
    ASSERT_TRUE(whole.clean_exit()) << whole.describe_end() << whole.errors;
    const std::size_t size = folder_.contents(p.target).size();
    ASSERT_GT(size, 2U);
    for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{size / 2}, rlim_t{size - 1}}) {
        SCOPED_TRACE("a limit of " + std::to_string(limit) + " bytes for " + std::to_string(size));
        folder_.write(p.target, "the old file");
        const folder_snapshot before = folder_.snapshot();
        const support::run_result r = run(limit);
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end() << r.errors;
        EXPECT_TRUE(support::contains(r.errors, too_large)) << r.errors;
        EXPECT_EQ(folder_.snapshot(), before);
    }
    folder_.write(p.target, "the old file");
    const support::run_result fits = run(size);
    EXPECT_TRUE(fits.clean_exit()) << fits.describe_end() << fits.errors;
    EXPECT_EQ(folder_.contents(p.target).size(), size);
}

INSTANTIATE_TEST_SUITE_P(Programs, OutputFileUnderALimit, ::testing::ValuesIn(output_programs),
                         [](const auto& test) { return test.param.name; });

}  // namespace
