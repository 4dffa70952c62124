// Names in the folder that someone replaced with something other than a
// plain file: a link to a file elsewhere, a dangling link, a FIFO, a
// directory, a link to /dev/zero. At a data file the operation that touches
// it refuses it with an error text naming the file, ends by itself, issues
// and stores nothing, and touches nothing outside the folder. At one of the
// program's own transient names the change goes ahead (a directory there is
// an error) and nothing outside is touched either.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/output_text.hpp"
#include "support/program_texts.hpp"
#include "support/quote.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using support::bill_rec;
using support::contains;
using support::customer_rec;
using support::folder_snapshot;

// Each kind goes wrong in its own way if the program opens the name without looking: a link leads
// writes out of the folder, a dangling one can have its target created there, a FIFO can block the
// open, a directory cannot be read as a file, and /dev/zero never reaches an end.
enum class planted_kind { outside_link, dangling_link, fifo, directory, dev_zero };

// Kept by hand beside the enum: a new kind is tested only once it is added here, and it needs its
// own case in name_of and plant too.
const planted_kind all_kinds[] = {planted_kind::outside_link, planted_kind::dangling_link,
                                  planted_kind::fifo, planted_kind::directory,
                                  planted_kind::dev_zero};

// The result becomes part of a test's name, so each text may hold only letters, digits and
// underscores.
const char* name_of(planted_kind k) {
    switch (k) {
        case planted_kind::outside_link:
            return "LinkOutside";
        case planted_kind::dangling_link:
            return "DanglingLink";
        case planted_kind::fifo:
            return "Fifo";
        case planted_kind::directory:
            return "Directory";
        case planted_kind::dev_zero:
            return "LinkToDevZero";
    }
    return "?";
}

enum class operation { registration, bill_generation, display, deletion };

// One menu action as typed through the pipe. The keys do not choose the menu's exit, so the
// session ends at the end of input.
struct operation_run {
    const char* name;
    std::string keys;  // after the login; the input then ends
    // The last prompt the action puts; the test hands it to piped_action_status with the output to
    // get the exit status to expect.
    std::string_view last_question;
};

// The table is indexed by the enumerator's value, so its rows must stay in the order of the
// operation enum.
const operation_run& run_of(operation o) {
    static const operation_run runs[] = {
        {"Register", "1\nDee Vo\n9.5\n", texts::price_prompt},
        {"Bill", "2\n2\n55\n", texts::units_prompt},
        {"Display", "3\n1\n1\n", texts::show_prompt},
        {"Delete", "4\n2\n", texts::delete_prompt},
    };
    return runs[static_cast<int>(o)];
}

struct planted_case {
    std::string file;  // the name the thing is planted at
    operation what;
    planted_kind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// planted_case; without it a failing case would be shown as raw bytes.
void PrintTo(const planted_case& c, std::ostream* os) {
    *os << c.file << " as " << name_of(c.kind) << ", " << run_of(c.what).name;
}

// Joins kind, file and operation, with each character a test name may not hold turned into an
// underscore: a FIFO at cus.txt.new under registration gives "Fifo_cus_txt_new_Register".
std::string test_name(const planted_case& c) {
    std::string file;
    for (char ch : c.file) file += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::string(name_of(c.kind)) + "_" + file + "_" + run_of(c.what).name;
}

// Made on first use and shared by all the cases in the process, since none of them changes the
// login.
const support::login_settings_file& login() {
    static const support::login_settings_file instance;
    return instance;
}

const std::vector<customer_rec> customers = {
    {"Ann Lee", 1, 2.5f}, {"Bo Ng", 2, 7.3f}, {"Cy Dee", 3, 0.5f}};
const std::vector<bill_rec> bills = {
    {1, 1, "Ann Lee", 2.5f, 120}, {2, 2, "Bo Ng", 7.3f, 100}, {3, 1, "Ann Lee", 2.5f, 80}};

// Both counters hold the highest number issued, 3, so the next customer or bill gets 4; done and
// confirmation rely on that.
folder_snapshot three_of_each() {
    return {{"cust.txt", support::encode_all(customers)},
            {"cus.txt", "3"},
            {"bill1.txt", support::encode_all(bills)},
            {"bi.txt", "3"}};
}

using support::is_transient;

// What a successful run leaves, the transient name aside.
folder_snapshot done(operation o) {
    folder_snapshot files = three_of_each();
    switch (o) {
        case operation::registration:
            files["cust.txt"].bytes += support::encode(customer_rec{"Dee Vo", 4, 9.5f});
            files["cus.txt"] = "4";
            break;
        case operation::bill_generation:
            files["bill1.txt"].bytes += support::encode(bill_rec{4, 2, "Bo Ng", 7.3f, 55});
            files["bi.txt"] = "4";
            break;
        case operation::deletion:
            // Bills 1 and 3 stay in their order, and bi.txt stays at 3: a deleted number is not
            // given out again.
            files["bill1.txt"] = support::encode_all<bill_rec>({bills[0], bills[2]});
            break;
        case operation::display:
            break;
    }
    return files;
}

// The text that proves the action went through, with the number that follows from three_of_each
// and the keys: 4 for a new customer or bill, 2 for the deleted bill, 1 for the bill displayed.
std::string confirmation(operation o) {
    switch (o) {
        case operation::registration:
            return std::string(texts::added) + "4";
        case operation::bill_generation:
            return std::string(texts::generated) + "4";
        case operation::deletion:
            return std::string(texts::deleted) + "2" + std::string(texts::deleted_end);
        case operation::display:
            break;
    }
    return std::string(texts::line_id) + "1";
}

// Texts that only say a thing was done or was not there.
bool says_done_or_missing(const std::string& output) {
    // The "no such" texts count as well: a planted file reported as a missing bill or customer
    // would hide the refusal from the clerk.
    for (std::string_view text :
         {texts::customer_number_is, texts::bill_number_is, texts::deleted_end, texts::bill,
          texts::no_bill, texts::no_customer, texts::no_such_bill}) {
        if (contains(output, text)) return true;
    }
    return false;
}

class PlantedFiles : public ::testing::TestWithParam<planted_case> {
  protected:
    void SetUp() override {
        outside_.write("victim", std::string(64, 'v'));
        data_.restore(three_of_each());
        const planted_case& c = GetParam();
        // A record file's counter is missing: the number would be rebuilt by
        // a scan of what is planted there.
        if (c.file == "cust.txt") data_.remove("cus.txt");
        if (c.file == "bill1.txt") data_.remove("bi.txt");
        // symlink, mkfifo and mkdir all fail on a name that exists, so the plain file goes first.
        // The transient names are not among the restored files, hence the check.
        if (data_.exists(c.file)) data_.remove(c.file);
        plant(c.kind, data_.file(c.file));
    }

    // Returns void because ASSERT_EQ needs it. It is the last step of SetUp, so a failure here
    // keeps the test body from running.
    void plant(planted_kind kind, const std::string& path) {
        int r = 0;
        switch (kind) {
            case planted_kind::outside_link:
                r = ::symlink(outside_.file("victim").c_str(), path.c_str());
                break;
            case planted_kind::dangling_link:
                // Nothing is ever made at this target by the fixture, so a file found there
                // afterwards was created through the link.
                r = ::symlink(outside_.file("nowhere").c_str(), path.c_str());
                break;
            case planted_kind::fifo:
                r = ::mkfifo(path.c_str(), 0644);
                break;
            case planted_kind::directory:
                r = ::mkdir(path.c_str(), 0755);
                break;
            case planted_kind::dev_zero:
                r = ::symlink("/dev/zero", path.c_str());
                break;
        }
        ASSERT_EQ(r, 0) << "cannot plant " << name_of(kind) << " at " << path;
    }

    // The time limit matters here: a program waiting on the FIFO or reading /dev/zero would not
    // end by itself.
    support::run_result run() {
        return support::run({.argv = {TESSARIN_PROGRAM},
                             .folder = data_.path(),
                             .env = {{"TESSARIN_CONFIG", login().path()}}},
                            login().keys() + run_of(GetParam().what).keys, support::hang_limit);
    }

    ::testing::AssertionResult outside_untouched() const {
        // Compares the whole folder, so both a changed victim and a new file beside it are caught.
        folder_snapshot expected = {{"victim", std::string(64, 'v')}};
        folder_snapshot found = outside_.snapshot();
        if (found == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "outside the folder:" << support::describe(found);
    }

    support::scratch_folder data_{"planted"};
    support::scratch_folder outside_{"outside"};
};

TEST_P(PlantedFiles, AreRefusedOrStepAsideAndNothingOutsideIsTouched) {
    const planted_case& c = GetParam();
    // Taken after planting, so it includes the planted thing and lacks any counter SetUp removed.
    const folder_snapshot before = data_.snapshot();
    support::run_result r = run();
    const int status = support::piped_action_status(r.output, run_of(c.what).last_question);
    EXPECT_TRUE(r.status.exited_with(status))
        << "it " << r.describe_end() << ", expected exit " << status << "; it said:\n"
        << r.output;
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(outside_untouched());
    folder_snapshot after = data_.snapshot();

    // For example, a FIFO at temp.txt steps aside and the deletion succeeds, while a directory at
    // temp.txt, or a FIFO at bill1.txt, must end in an error.
    const bool steps_aside = is_transient(c.file) && c.kind != planted_kind::directory;
    if (steps_aside) {
        EXPECT_TRUE(contains(r.output, confirmation(c.what))) << "it said:\n" << r.output;
        EXPECT_FALSE(contains(r.output, texts::error_mark)) << "it said:\n" << r.output;
        EXPECT_EQ(after, done(c.what)) << "the change was not made as it should be";
        return;
    }
    const std::string refusal = "(" + c.file + " is not a plain file).";
    // A directory at a transient name has to give some error text, but its wording is left open; a
    // data file must be named, as in "(cust.txt is not a plain file).".
    const std::string expected = is_transient(c.file) ? std::string(texts::error_mark) : refusal;
    EXPECT_TRUE(contains(r.output, texts::error_mark) && contains(r.output, expected))
        << "expected an error text with " << support::quoted(expected) << "; it said:\n"
        << r.output;
    EXPECT_FALSE(says_done_or_missing(r.output)) << "it said:\n" << r.output;
    // Equality also shows that a missing counter was not rebuilt from the planted file.
    EXPECT_EQ(after, before) << "something was issued or stored";
}

// Pairs each name with operations that touch it, then crosses the ten pairs with the five kinds,
// giving 50 cases.
std::vector<planted_case> all_cases() {
    const std::pair<const char*, operation> uses[] = {
        {"cust.txt", operation::registration},    {"cust.txt", operation::bill_generation},
        {"cus.txt", operation::registration},     {"bill1.txt", operation::bill_generation},
        {"bill1.txt", operation::display},        {"bill1.txt", operation::deletion},
        {"bi.txt", operation::bill_generation},   {"temp.txt", operation::deletion},
        {"cus.txt.new", operation::registration}, {"bi.txt.new", operation::bill_generation},
    };
    std::vector<planted_case> cases;
    for (const auto& [file, what] : uses) {
        for (planted_kind kind : all_kinds) cases.push_back({file, what, kind});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PlantedFiles, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<planted_case>& test) {
                             // GoogleTest requires unique names within the suite; they are, as no
                             // pair of file and operation occurs twice in the table.
                             return test_name(test.param);
                         });

}  // namespace
