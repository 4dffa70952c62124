// tessarin-edit as a clerk meets it: each correction with what it prints
// and the files it leaves (read back with the tests' own record coding),
// the same as a dry run that changes nothing, its refusals with the folder
// byte for byte as it was, a correction cut short between the two files and
// finished by running it again, and what tessarin-report check makes of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "edit_runs.hpp"
#include "support/output_text.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace {

using namespace edit_test;
using support::bill_rec;
using support::customer_rec;
using support::scratch_folder;

using prepare = std::function<void(const scratch_folder&)>;

// A case's title as a test name: its words run together, each capitalised.
std::string test_name(std::string_view title) {
    // GoogleTest takes only letters, digits and underscores in a parameter's name, and no name
    // twice in a suite. "rename: a long name kept to 19 bytes at a whole character" becomes
    // RenameALongNameKeptTo19BytesAtAWholeCharacter. Two titles of one table that differ only in
    // punctuation or spacing would therefore clash.
    std::string name;
    bool word_start = true;
    for (char c : title) {
        // Compared by ASCII ranges, so the result depends on no locale and a byte that is negative
        // as a char is simply a separator; isalnum would be undefined for it.
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            word_start = true;
            continue;
        }
        // Only a small letter at the start of a word is raised; capitals and digits pass through,
        // so "19" stays as it is.
        name += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        word_start = false;
    }
    return name;
}

// One accepted correction. The register is made, before alters it, and args are run in its folder.
// said is the whole of standard output, and customers and bills are the full contents expected
// afterwards, not just the records that change, so a stray change elsewhere in either file fails
// the case too.
struct correction_case {
    const char* title;
    std::vector<std::string> args;
    prepare before;  // changes to the register of make_register
    std::string said;
    std::vector<customer_rec> customers;
    std::vector<bill_rec> bills;
    // The text of cus.txt after the run. The values are given by position, so a case that sets
    // dry_said has to spell this one out as well, even when it is the default.
    std::string customer_counter = "3";
    // What a dry run says instead, where it is not said + " (dry run: ...)".
    std::string dry_said = "";
};

// Works on a copy, so a case states only its difference from the shared register and cannot
// disturb another case.
std::vector<customer_rec> customers_with(const std::function<void(std::vector<customer_rec>&)>& f) {
    std::vector<customer_rec> c = three_customers;
    f(c);
    return c;
}

std::vector<bill_rec> bills_with(const std::function<void(std::vector<bill_rec>&)>& f) {
    std::vector<bill_rec> b = four_bills;
    f(b);
    return b;
}

// Touches the bills of customer 2 and no others: in four_bills these are bills 1, 3 and 4, which
// is where "3 bills" in the expected output comes from.
void rename_bills(std::vector<bill_rec>& b, const std::string& name) {
    for (bill_rec& r : b) {
        if (r.cid == 2) r.name = name;
    }
}

// For cases that need the register just as make_register leaves it. An empty std::function in its
// place would throw when SetUp calls it.
void nothing(const scratch_folder&) {}

// Filled at program start by copying from three_customers and four_bills, so both must be
// initialised first; their definitions in the header included above see to that. The cases go by
// command: rename, reprice, remove, then restore, with a few about numbers below 1 and counters
// among them. Each one is run by all three tests of Correction, so it has to hold for a first run,
// a dry run and a second run.
const std::vector<correction_case> corrections = {
    {"rename: the customer and all of its bills",
     {"rename", "2", "Jon Smith"},
     nothing,
     "customer 2: name \"Jon Smth\" -> \"Jon Smith\"; 3 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })},
    {"rename: a long name kept to 19 bytes at a whole character",
     {"rename", "2", "Jonathan Smithsons\xc3\xb8"},
     nothing,
     "customer 2: name \"Jon Smth\" -> \"Jonathan Smithsons\"; 3 bills\n",
     customers_with([](auto& c) { c[1].name = "Jonathan Smithsons"; }),
     bills_with([](auto& b) { rename_bills(b, "Jonathan Smithsons"); })},
    {"rename: a Latin-1 name keeps its 19 bytes",
     {"rename", "3", "Cy Dee Caf\xe9 de la Gare"},
     nothing,
     "customer 3: name \"Cy Dee\" -> \"Cy Dee Caf\xe9 de la G\"; 0 bills\n",
     customers_with([](auto& c) { c[2].name = "Cy Dee Caf\xe9 de la G"; }),
     four_bills},
    {"rename: an empty name, as an empty line is stored",
     {"rename", "1", ""},
     nothing,
     "customer 1: name \"Ann Lee\" -> \"\"; 1 bill\n",
     customers_with([](auto& c) { c[0].name = ""; }),
     bills_with([](auto& b) { b[1].name = ""; })},
    {"rename: a name that begins with a dash, after --",
     {"rename", "--", "1", "-Ann"},
     nothing,
     "customer 1: name \"Ann Lee\" -> \"-Ann\"; 1 bill\n",
     customers_with([](auto& c) { c[0].name = "-Ann"; }),
     bills_with([](auto& b) { b[1].name = "-Ann"; })},
    {"rename: control bytes are stored as given and shown masked",
     {"rename", "1", "Ann\x1b[2J"},
     nothing,
     "customer 1: name \"Ann Lee\" -> \"Ann?[2J\"; 1 bill\n",
     customers_with([](auto& c) { c[0].name = "Ann\x1b[2J"; }),
     bills_with([](auto& b) { b[1].name = "Ann\x1b[2J"; })},
    {"rename: done already, nothing more changes",
     {"rename", "2", "Jon Smith"},
     [](const scratch_folder& f) {
         // Both files already carry the new name, so the command finds no bill to change and has
         // to count 0.
         f.write("cust.txt",
                 support::encode_all(customers_with([](auto& c) { c[1].name = "Jon Smith"; })));
         f.write("bill1.txt",
                 support::encode_all(bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })));
     },
     "customer 2: name already \"Jon Smith\"; 0 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })},
    {"rename: cut short after cust.txt, finished by running it again",
     {"rename", "2", "Jon Smith"},
     [](const scratch_folder& f) {
         // Only cust.txt carries the new name, and there is no edit.txt beside it. The three old
         // bills alone have to be enough for the same command to finish the work.
         f.write("cust.txt",
                 support::encode_all(customers_with([](auto& c) { c[1].name = "Jon Smith"; })));
     },
     "customer 2: name already \"Jon Smith\"; renamed 3 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); }),
     "3",
     "customer 2: name already \"Jon Smith\"; would rename 3 bills (dry run: nothing changed)\n"},
    {"rename: a partial record at the end of cust.txt is dropped",
     {"rename", "3", "Cy Day"},
     [](const scratch_folder& f) { f.append("cust.txt", std::string("Eve\0\0\0\0\0\0", 9)); },
     "customer 3: name \"Cy Dee\" -> \"Cy Day\"; 0 bills\n",
     customers_with([](auto& c) { c[2].name = "Cy Day"; }),
     four_bills},
    {"reprice: the customer only, its bills keep their price",
     {"reprice", "2", "8"},
     nothing,
     "customer 2: price 7.250000 -> 8.000000\n",
     customers_with([](auto& c) { c[1].price = 8.0f; }),
     four_bills},
    {"reprice --bills: the customer and its bills",
     {"reprice", "2", "8.5", "--bills"},
     nothing,
     "customer 2: price 7.250000 -> 8.500000; 3 bills\n",
     customers_with([](auto& c) { c[1].price = 8.5f; }),
     bills_with([](auto& b) {
         // Bills 1, 3 and 4 take the new price; bill 2 belongs to customer 1 and keeps 2.5.
         for (bill_rec& r : b) {
             if (r.cid == 2) r.price = 8.5f;
         }
     })},
    {"reprice: a decimal price with an exponent, held in single precision",
     {"reprice", "1", "7.3e0"},
     nothing,
     "customer 1: price 2.500000 -> 7.300000\n",
     customers_with([](auto& c) { c[0].price = 7.3f; }),
     four_bills},
    {"reprice --bills: done already but for one bill",
     {"--bills", "reprice", "1", "2.5"},
     [](const scratch_folder& f) {
         // Bill 2, the only bill of customer 1, is set to 9 while the customer is at 2.5 already.
         // The run changes that one bill, which brings the file back to four_bills.
         f.write("bill1.txt", support::encode_all(bills_with([](auto& b) { b[1].price = 9.0f; })));
     },
     "customer 1: price already 2.500000; repriced 1 bill\n",
     three_customers,
     four_bills,
     "3",
     "customer 1: price already 2.500000; would reprice 1 bill (dry run: nothing changed)\n"},
    {"remove: a customer without bills; the counter keeps its number",
     {"remove", "3"},
     nothing,
     "customer 3: removed \"Cy Dee\" (price 0.500000)\n",
     {three_customers[0], three_customers[1]},
     four_bills,
     "3",
     "customer 3: would remove \"Cy Dee\" (price 0.500000) (dry run: nothing changed)\n"},
    {"remove: the last customer with no counter, whose number is then kept issued",
     {"remove", "3"},
     [](const scratch_folder& f) { f.remove("cus.txt"); },
     "customer 3: removed \"Cy Dee\" (price 0.500000)\n",
     {three_customers[0], three_customers[1]},
     four_bills,
     "3",
     "customer 3: would remove \"Cy Dee\" (price 0.500000) (dry run: nothing changed)\n"},
    {"remove: a counter behind the records is brought up to the removed number",
     {"-C", ".", "remove", "3"},
     [](const scratch_folder& f) { f.write("cus.txt", "1"); },
     "customer 3: removed \"Cy Dee\" (price 0.500000)\n",
     {three_customers[0], three_customers[1]},
     four_bills,
     "3",
     "customer 3: would remove \"Cy Dee\" (price 0.500000) (dry run: nothing changed)\n"},
    {"remove: a customer numbered below 1, given after --",
     {"remove", "--", "-5"},
     [](const scratch_folder& f) {
         // Put after customer 3, so its removal leaves exactly the three customers of the
         // register. The counter stays at 3, since -5 lies below it.
         f.append("cust.txt", support::encode(customer_rec{"Neg", -5, 1.0f}));
     },
     "customer -5: removed \"Neg\" (price 1.000000)\n",
     three_customers,
     four_bills,
     "3",
     "customer -5: would remove \"Neg\" (price 1.000000) (dry run: nothing changed)\n"},
    {"rename: a customer numbered below 1 and its bill, given after --",
     {"rename", "--", "-2147483648", "-Neg"},
     [](const scratch_folder& f) {
         // The lowest number 32 bits can hold, given to a customer and to a bill of its own, so
         // that reading the number, matching the bill and printing it are tried at the limit. The
         // new name begins with a dash too, so both words depend on the "--" before them.
         f.append("cust.txt", support::encode(customer_rec{"Neg", INT32_MIN, 1.0f}));
         f.append("bill1.txt", support::encode(bill_rec{5, INT32_MIN, "Neg", 1.0f, 3}));
     },
     "customer -2147483648: name \"Neg\" -> \"-Neg\"; 1 bill\n",
     customers_with([](auto& c) {
         // The renamed record stays where it was, last in the file, although its number is the
         // lowest.
         c.push_back({"-Neg", INT32_MIN, 1.0f});
     }),
     bills_with([](auto& b) {
         b.push_back({5, INT32_MIN, "-Neg", 1.0f, 3});
     })},
    {"remove: a counter ahead stays as it is",
     {"remove", "1"},
     [](const scratch_folder& f) {
         // The counter is above the highest record, 3, so there is nothing to bring up and "7" has
         // to survive the removal.
         f.write("cus.txt", "7");
         // Customer 1 can be removed only once it has no bills, so bill 2, at index 1, is taken
         // out beforehand.
         f.write("bill1.txt",
                 support::encode_all(bills_with([](auto& b) { b.erase(b.begin() + 1); })));
     },
     "customer 1: removed \"Ann Lee\" (price 2.500000)\n",
     {three_customers[1], three_customers[2]},
     bills_with([](auto& b) { b.erase(b.begin() + 1); }),
     "7",
     "customer 1: would remove \"Ann Lee\" (price 2.500000) (dry run: nothing changed)\n"},
    {"restore: a lost customer in number order, from the highest of its bills",
     {"restore", "2"},
     [](const scratch_folder& f) {
         // Customer 2 is missing between 1 and 3, so a restore that merely appended its record
         // would leave the wrong order.
         f.write("cust.txt",
                 support::encode_all<customer_rec>({three_customers[0], three_customers[2]}));
         // The highest bill number, not the last record, gives the name.
         f.write("bill1.txt", support::encode_all(bills_with([](auto& b) {
                     // The third record becomes bill 9, while the last record remains bill 4 with
                     // the old name and 7.25. Taking the last record would restore "Jon Smth" at
                     // 7.25; taking the highest number gives "Jon Smith" at 8.
                     b[2].id = 9;
                     b[2].name = "Jon Smith";
                     b[2].price = 8.0f;
                 })));
     },
     "customer 2: restored \"Jon Smith\" (price 8.000000) from bill 9, the highest of its 3 "
     "bills\n",
     customers_with([](auto& c) {
         // The restored record is expected at index 1, between customers 1 and 3, with the name
         // and price of bill 9.
         c[1].name = "Jon Smith";
         c[1].price = 8.0f;
     }),
     bills_with([](auto& b) {
         // The same changes as in the setup: a restore reads the bills and leaves them as they
         // are, even bills 1 and 4 with the older name.
         b[2].id = 9;
         b[2].name = "Jon Smith";
         b[2].price = 8.0f;
     }),
     "3",
     "customer 2: would restore \"Jon Smith\" (price 8.000000) from bill 9, the highest of its 3 "
     "bills (dry run: nothing changed)\n"},
    {"restore: at the end, its partial record dropped, the counter as it was",
     {"restore", "4"},
     [](const scratch_folder& f) {
         // Nine bytes are less than one record of 28, so this is a partial record. If it were not
         // dropped, the record added after it would start 9 bytes too late and be read wrongly.
         // The length is passed because the text holds zero bytes, at the first of which a plain
         // literal would end.
         f.append("cust.txt", std::string("Dee\0\0\0\0\0\0", 9));
         f.append("bill1.txt", support::encode(bill_rec{5, 4, "Di Fox", 3.0f, 7}));
         // With 5 here, number 4 counts as issued and may be restored; with the register's own 3
         // it would be refused as never issued.
         f.write("cus.txt", "5");
         f.write("bi.txt", "4");
     },
     "customer 4: restored \"Di Fox\" (price 3.000000) from bill 5, its only bill\n",
     customers_with([](auto& c) {
         c.push_back({"Di Fox", 4, 3.0f});
     }),
     bills_with([](auto& b) {
         b.push_back({5, 4, "Di Fox", 3.0f, 7});
     }),
     "5",
     "customer 4: would restore \"Di Fox\" (price 3.000000) from bill 5, its only bill (dry run: "
     "nothing changed)\n"},
    {"restore: into a customer file that is gone",
     {"restore", "1"},
     [](const scratch_folder& f) { f.remove("cust.txt"); },
     "customer 1: restored \"Ann Lee\" (price 2.500000) from bill 2, its only bill\n",
     {three_customers[0]},
     four_bills,
     "3",
     "customer 1: would restore \"Ann Lee\" (price 2.500000) from bill 2, its only bill (dry "
     "run: nothing changed)\n"},
};

// GoogleTest finds this by the type's namespace and uses it to show the parameter; without it a
// failure would print the struct's raw bytes. It has to stay in the same namespace as
// correction_case.
void PrintTo(const correction_case& c, std::ostream* os) {
    *os << c.title;
}

// Each test of a case gets a fixture and a folder of its own, so the three tests below do not see
// each other's changes.
class Correction : public ::testing::TestWithParam<correction_case> {
  protected:
    void SetUp() override {
        make_register(folder_);
        // Runs after make_register, because the cases overwrite, extend or remove files that it
        // wrote.
        GetParam().before(folder_);
    }
    scratch_folder folder_{"edit"};
};

TEST_P(Correction, SaysOldAndNewAndLeavesTheFiles) {
    const correction_case& c = GetParam();
    support::run_result r = run_edit(c.args, folder_.path());
    // An assertion that ends the test, because the comparisons below mean little after a failed
    // run; the program's own message is shown instead.
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    EXPECT_EQ(r.output, c.said);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(support::customers_in(folder_.contents("cust.txt")), c.customers);
    // A whole number of records shows that the partial records some cases plant at the end are
    // gone; the list of decoded customers alone need not show it.
    EXPECT_EQ(folder_.contents("cust.txt").size() % support::customer_size, 0u);
    EXPECT_EQ(support::bills_in(folder_.contents("bill1.txt")), c.bills);
    EXPECT_EQ(folder_.contents("cus.txt"), c.customer_counter);
    // No correction touches the bill counter, not even in the cases that add a bill 5 above it.
    EXPECT_EQ(folder_.contents("bi.txt"), "4");
    // The first two are the names under which the new cust.txt and bill1.txt are written, the
    // third is the mark of a correction under way. None of them may outlive a run that succeeded.
    for (const char* transient : {"cust.txt.new", "temp.txt", "edit.txt"}) {
        EXPECT_FALSE(folder_.exists(transient)) << transient;
    }
}

TEST_P(Correction, DryRunSaysTheSameAndChangesNothing) {
    const correction_case& c = GetParam();
    // Taken after SetUp, so it includes what the case planted, such as partial records, which a
    // dry run has to leave alone too.
    const support::folder_snapshot before = folder_.snapshot();
    std::vector<std::string> args = c.args;
    // Placed in front of all other words, because after a "--" in args it would be read as a plain
    // word and not as an option.
    args.insert(args.begin(), "--dry-run");
    support::run_result r = run_edit(args, folder_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    std::string said = c.said;
    // Goes in before the final newline, so said must not be empty: "customer 2: price 7.250000 ->
    // 8.000000" gains " (dry run: nothing changed)" on the same line. This does not do where the
    // verb changes, as from "renamed" to "would rename"; such cases bring dry_said.
    said.insert(said.size() - 1, " (dry run: nothing changed)");
    EXPECT_EQ(r.output, c.dry_said.empty() ? said : c.dry_said);
    EXPECT_EQ(folder_.snapshot(), before);
}

TEST_P(Correction, RunAgainChangesNothingMore) {
    const correction_case& c = GetParam();
    ASSERT_TRUE(run_edit(c.args, folder_.path()).clean_exit());
    // The state after the first run is the reference here, not the one before it, since the first
    // run is meant to change the files.
    const support::folder_snapshot after_once = folder_.snapshot();
    support::run_result again = run_edit(c.args, folder_.path());
    // Looks for a whole word anywhere in args, because options may stand before the command. No
    // case may therefore use "remove" or "restore" as a name.
    auto given = [&](const char* word) {
        return std::find(c.args.begin(), c.args.end(), word) != c.args.end();
    };
    // Done, a removal or a restore is refused: its customer is gone, or back.
    if (given("remove") || given("restore")) {
        EXPECT_TRUE(again.status.exited_with(1)) << again.describe_end();
        // The two refusals differ: after a removal the number is on no record, while after a
        // restore the customer is in cust.txt again. Testing for the reason keeps another failure
        // with status 1 from passing.
        EXPECT_TRUE(support::contains(again.errors, given("remove")
                                                        ? ": no such customer in "
                                                        : ", so there is nothing to restore;"))
            << again.errors;
    } else {
        ASSERT_TRUE(again.clean_exit()) << again.describe_end() << "\n" << again.errors;
        EXPECT_TRUE(support::contains(again.output, " already ")) << again.output;
        // A rename or a reprice with --bills has to count 0 bills the second time. A reprice
        // without --bills does not speak of bills at all, so there the word must be absent.
        EXPECT_TRUE(support::contains(again.output, "; 0 bills") ||
                    !support::contains(again.output, "bill"))
            << again.output;
    }
    // Holds for both branches: a refusal and a repeated success each leave the folder as the first
    // run did.
    EXPECT_EQ(folder_.snapshot(), after_once);
}

INSTANTIATE_TEST_SUITE_P(Edit, Correction, ::testing::ValuesIn(corrections),
                         [](const auto& test) { return test_name(test.param.title); });

// cust.txt as a correction that got as far as it leaves it, and its mark.
void rename_marked(const scratch_folder& f) {
    // Needs make_register to have run: bill1.txt is not written here and so keeps the old name,
    // which makes this the state between the two files.
    f.write("cust.txt",
            support::encode_all(customers_with([](auto& c) { c[1].name = "Jon Smith"; })));
    // The mark holds the command, with the name in double quotes, and a newline at its end. It has
    // to agree with cust.txt: the refusals include this same mark beside an unchanged cust.txt,
    // and there it is not accepted as a mark.
    f.write("edit.txt", "rename 2 \"Jon Smith\"\n");
}

void reprice_marked(const scratch_folder& f) {
    f.write("cust.txt", support::encode_all(customers_with([](auto& c) { c[1].price = 8.5f; })));
    // The mark does not mention --bills, yet the command that finishes it does.
    f.write("edit.txt", "reprice 2 8.5\n");
}

// The name is in single quotes here, as for a shell, though the mark itself has it in double
// quotes. The cases that expect this text plant the mark with rename_marked.
const std::string rename_first =
    "edit.txt: marks a correction of customer 2 that has not finished; run first: tessarin-edit "
    "rename 2 'Jon Smith'; nothing changed";
// The command offered includes --bills, so even the same price for the same customer is refused
// when that option is left out.
const std::string reprice_first =
    "edit.txt: marks a correction of customer 2 that has not finished; run first: tessarin-edit "
    "reprice --bills 2 8.5; nothing changed";
const std::string no_mark =
    "edit.txt: is not a mark Tessarin wrote; remove it (see 'tessarin-report check'); nothing "
    "changed";

// One command that must be refused. before prepares the register so that, as far as possible, a
// single thing stands in the way, and said then shows that it was this one that the program met.
struct refusal_case {
    const char* title;
    prepare before;
    std::vector<std::string> args;
    // 2 for a command line that cannot be read, such as an unknown option or a malformed number; 1
    // for one that can be read but is refused because of what it asks or what the folder holds.
    int status;
    std::string said;  // the first line on standard error, after the program's name
};

// The cases that expect status 2 mostly run on the untouched register, so the command line is the
// only thing wrong. Those that expect status 1 plant their obstacle first, unless the register
// already provides it, as with the bills of customer 2.
const std::vector<refusal_case> refusals = {
    {"an unknown customer",
     nothing,
     {"rename", "9", "Bo"},
     1,
     "customer 9: no such customer in cust.txt; nothing changed"},
    {"an unknown customer, no cust.txt at all",
     [](const scratch_folder& f) { f.remove("cust.txt"); },
     {"reprice", "1", "3"},
     1,
     "customer 1: no such customer in cust.txt; nothing changed"},
    {"a number on two customer records",
     [](const scratch_folder& f) {
         // A second record with number 2 beside "Jon Smth"; the rename must not pick either of
         // them.
         f.append("cust.txt", support::encode(customer_rec{"Jo", 2, 1.0f}));
     },
     {"rename", "2", "Jon Smith"},
     1,
     "customer 2: the number is on 2 records of cust.txt, so it is not clear which to change "
     "(see 'tessarin-report check'); nothing changed"},
    {"remove with bills, said with how to list and delete them",
     nothing,
     {"remove", "2"},
     1,
     "customer 2: has 3 bills, and only a customer without bills may be removed: delete each "
     "first with choice 4 of the menu; to list them: tessarin-report bills --customer 2; nothing "
     "changed"},
    {"remove with bills in a folder given, said with its listing there",
     [](const scratch_folder& f) {
         // The register is moved into a folder below, so the outer one holds none and -C has to be
         // followed. The space in the name makes the suggested command need quotes.
         f.make_folder("my office");
         for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) {
             // Each file is read from the outer folder before it is removed there; the other order
             // would leave nothing to copy.
             f.write(std::string("my office/") + name, f.contents(name));
             f.remove(name);
         }
     },
     {"-C", "my office", "remove", "1"},
     1,
     "customer 1: has 1 bill, and only a customer without bills may be removed: delete each "
     "first with choice 4 of the menu; to list them: tessarin-report -C 'my office' bills "
     "--customer 1; nothing changed"},
    {"restore of a customer in cust.txt",
     nothing,
     {"restore", "2"},
     1,
     "customer 2: is in cust.txt, so there is nothing to restore; nothing changed"},
    {"restore of a customer no bill names",
     [](const scratch_folder& f) {
         // Customer 3 has no bill in four_bills, so once its record is gone nothing tells its name
         // or price.
         f.write("cust.txt",
                 support::encode_all<customer_rec>({three_customers[0], three_customers[1]}));
     },
     {"restore", "3"},
     1,
     "customer 3: no bill names it, so its name and price are not known; nothing changed"},
    {"restore above the counter",
     [](const scratch_folder& f) {
         // A bill for customer 9 is added so that a name and price would be at hand; the counter
         // at 3, below 9, is what remains to refuse it.
         f.append("bill1.txt", support::encode(bill_rec{5, 9, "Nine", 1.0f, 1}));
     },
     {"restore", "9"},
     1,
     "customer 9: the number was never issued (cus.txt holds 3), so no customer had it; nothing "
     "changed"},
    {"restore with the counter missing",
     [](const scratch_folder& f) {
         // Customer 2 is missing and its bills are there, so the restore would be possible if the
         // counter could be read.
         f.write("cust.txt", support::encode_all<customer_rec>({three_customers[0]}));
         f.remove("cus.txt");
     },
     {"restore", "2"},
     1,
     "customer 2: cus.txt is missing, so it is not known whether the number was issued; mend it "
     "first as 'tessarin-report check' says; nothing changed"},
    {"restore with the counter damaged",
     [](const scratch_folder& f) {
         f.write("cust.txt", support::encode_all<customer_rec>({three_customers[0]}));
         // Digits followed by a letter: the counter must be called damaged, not read as 3, which
         // would let customer 2 be restored.
         f.write("cus.txt", "3x");
     },
     {"restore", "2"},
     1,
     "customer 2: cus.txt is damaged, so it is not known whether the number was issued; mend it "
     "first as 'tessarin-report check' says; nothing changed"},
    {"restore of a number below 1",
     [](const scratch_folder& f) {
         // The bill gives customer 0 a name and price, so the refusal comes from the number and
         // not from a lack of bills.
         f.append("bill1.txt", support::encode(bill_rec{5, 0, "Zed", 1.0f, 1}));
     },
     {"restore", "0"},
     1,
     "customer 0: the program never issues a number below 1; nothing changed"},
    {"restore without its number", nothing, {"restore"}, 2, "restore needs a customer number N"},
    {"restore with a word too many", nothing, {"restore", "2", "Bo"}, 2, "not expected here: Bo"},
    {"--bills on a restore",
     nothing,
     {"restore", "2", "--bills"},
     2,
     "--bills is not an option of restore"},
    {"a price with a comma",
     nothing,
     {"reprice", "2", "5,75"},
     2,
     "PRICE: 5,75 is not a decimal number"},
    {"a hex price", nothing, {"reprice", "2", "0x1A"}, 2, "PRICE: 0x1A is not a decimal number"},
    {"inf as a price", nothing, {"reprice", "2", "inf"}, 2, "PRICE: inf is not a decimal number"},
    {"a price beyond single precision",
     nothing,
     {"reprice", "2", "1e39"},
     2,
     "PRICE: 1e39 is out of range (-3.4028235e38 to 3.4028235e38)"},
    {"a price far beyond single precision, below 0",
     nothing,
     {"reprice", "--", "2", "-1e40"},
     2,
     "PRICE: -1e40 is out of range (-3.4028235e38 to 3.4028235e38)"},
    {"a price with units",
     nothing,
     {"reprice", "2", "12kWh"},
     2,
     "PRICE: 12kWh is not a decimal number"},
    {"an empty price", nothing, {"reprice", "2", ""}, 2, "PRICE:  is not a decimal number"},
    {"a name of two lines", nothing, {"rename", "2", "Jon\nSmith"}, 2, "NAME: a name is one line"},
    {"a customer number that is not one",
     nothing,
     {"rename", "12x", "Bo"},
     2,
     "N: 12x is not a number"},
    {"a customer number below 32 bits",
     nothing,
     {"remove", "--", "-2147483649"},
     2,
     "N: -2147483649 is out of range (-2147483648 to 2147483647)"},
    {"a customer number beyond 32 bits",
     nothing,
     {"remove", "2147483648"},
     2,
     "N: 2147483648 is out of range (-2147483648 to 2147483647)"},
    {"a negative customer number taken for an option",
     nothing,
     {"rename", "-5", "Bo"},
     2,
     "unknown option -5 (a number that begins with a dash goes after --, as in -- -5)"},
    {"a negative price taken for an option",
     nothing,
     {"reprice", "2", "-2.5"},
     2,
     "unknown option -2.5 (a number that begins with a dash goes after --, as in -- -2.5)"},
    {"a negative customer number that is on no record",
     nothing,
     {"remove", "--", "-1"},
     1,
     "customer -1: no such customer in cust.txt; nothing changed"},
    {"no register here",
     [](const scratch_folder& f) {
         // All four go, since any one of them may count as a register: a folder that has just
         // cust.txt is accepted in EditFolder below.
         for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt"}) f.remove(name);
     },
     {"remove", "1"},
     1,
     ".: no register here (no cust.txt, bill1.txt, cus.txt or bi.txt)"},
    {"cust.txt a link",
     [](const scratch_folder& f) {
         // The link leads to a full copy of the file, so reading through it would work; the
         // refusal has to come from its being a link. The old file is removed first to free the
         // name.
         f.write("elsewhere", f.contents("cust.txt"));
         f.remove("cust.txt");
         f.place("cust.txt", support::file_entry::link_to("elsewhere"));
     },
     {"rename", "1", "Bo"},
     1,
     "cust.txt: is not a plain file; nothing changed"},
    {"bill1.txt a link",
     [](const scratch_folder& f) {
         // The same for the bills: the copy behind the link is whole, and the command would
         // succeed if the link were followed.
         f.write("elsewhere", f.contents("bill1.txt"));
         f.remove("bill1.txt");
         f.place("bill1.txt", support::file_entry::link_to("elsewhere"));
     },
     {"rename", "1", "Bo"},
     1,
     "bill1.txt: is not a plain file; nothing changed"},
    {"bill1.txt a FIFO",
     [](const scratch_folder& f) {
         // Opening a FIFO to read waits until something opens it to write, so a program that
         // opened it plainly would hang here until the time limit.
         f.remove("bill1.txt");
         // ASSERT_EQ leaves only this function, but as it is called from SetUp, a failure keeps
         // the test body from running.
         ASSERT_EQ(::mkfifo(f.file("bill1.txt").c_str(), 0644), 0);
     },
     {"remove", "3"},
     1,
     "bill1.txt: is not a plain file; nothing changed"},
    {"another customer while a rename is marked",
     rename_marked,
     {"reprice", "1", "3"},
     1,
     rename_first},
    {"another name for the customer whose rename is marked",
     rename_marked,
     {"rename", "2", "Jon"},
     1,
     rename_first},
    {"a removal while a new price is marked", reprice_marked, {"remove", "3"}, 1, reprice_first},
    {"the marked price without the bills",
     reprice_marked,
     {"reprice", "2", "8.5"},
     1,
     reprice_first},
    {"a restore while a rename is marked",
     [](const scratch_folder& f) {
         rename_marked(f);
         // Gives customer 3 a bill, so that its restore would be accepted if no mark stood in the
         // way.
         f.append("bill1.txt", support::encode(bill_rec{5, 3, "Cy Dee", 0.5f, 1}));
         // Takes customer 3 out but keeps the new name of customer 2: without that name the mark
         // would no longer agree with cust.txt, and the refusal would be a different one.
         f.write("cust.txt",
                 support::encode_all<customer_rec>({three_customers[0], {"Jon Smith", 2, 7.25f}}));
     },
     {"restore", "3"},
     1,
     rename_first},
    {"a dry run of another correction while one is marked",
     reprice_marked,
     {"-n", "rename", "1", "Ann"},
     1,
     reprice_first},
    {"a mark holding shell syntax, even for its words",
     [](const scratch_folder& f) { f.write("edit.txt", "rename 3 X; id\n"); },
     {"rename", "3", "X; id"},
     1,
     no_mark},
    {"a mark whose customer file does not show it",
     [](const scratch_folder& f) { f.write("edit.txt", "rename 2 \"Jon Smith\"\n"); },
     {"remove", "3"},
     1,
     no_mark},
    {"a link at the mark's name to the very mark",
     [](const scratch_folder& f) {
         // The content behind the link is exactly the accepted mark and the command is the one
         // that would finish it, so being a link is the only reason left to refuse.
         rename_marked(f);
         f.remove("edit.txt");
         f.write("elsewhere", "rename 2 \"Jon Smith\"\n");
         f.place("edit.txt", support::file_entry::link_to("elsewhere"));
     },
     {"rename", "2", "Jon Smith"},
     1,
     no_mark},
    {"a FIFO at the mark's name",
     [](const scratch_folder& f) { ASSERT_EQ(::mkfifo(f.file("edit.txt").c_str(), 0644), 0); },
     {"rename", "2", "Jon Smith"},
     1,
     no_mark},
    {"a folder at the mark's name",
     [](const scratch_folder& f) { f.make_folder("edit.txt"); },
     {"reprice", "1", "3"},
     1,
     no_mark},
    {"no command", nothing, {"-n"}, 2, "no command given: rename, reprice, remove or restore"},
    {"an unknown command",
     nothing,
     {"delete", "2"},
     2,
     "unknown command delete (rename, reprice, remove or restore)"},
    {"an unknown option", nothing, {"rename", "2", "Bo", "--bogus"}, 2, "unknown option --bogus"},
    {"an unknown short option", nothing, {"-x", "remove", "3"}, 2, "unknown option -x"},
    {"a value for an option that takes none",
     nothing,
     {"--dry-run=yes", "remove", "3"},
     2,
     "--dry-run takes no value"},
    {"--bills on a rename",
     nothing,
     {"rename", "2", "Bo", "--bills"},
     2,
     "--bills is not an option of rename"},
    {"-C without its folder", nothing, {"remove", "3", "-C"}, 2, "-C needs a value"},
    {"a word too many", nothing, {"remove", "3", "4"}, 2, "not expected here: 4"},
    {"a rename without its name", nothing, {"rename", "2"}, 2, "rename needs a NAME"},
    {"a reprice without its number", nothing, {"reprice"}, 2, "reprice needs a customer number N"},
};

void PrintTo(const refusal_case& c, std::ostream* os) {
    *os << c.title;
}

// Has the same setup as Correction, but a single test, as a refused command has just one outcome
// to check.
class Refusal : public ::testing::TestWithParam<refusal_case> {
  protected:
    void SetUp() override {
        make_register(folder_);
        GetParam().before(folder_);
    }
    scratch_folder folder_{"edit"};
};

TEST_P(Refusal, SaysWhyAndChangesNothing) {
    const refusal_case& c = GetParam();
    // Taken after the obstacle is planted, so the test also shows that the program does not clear
    // away a bad mark, a link or a FIFO.
    const support::folder_snapshot before = folder_.snapshot();
    support::run_result r = run_edit(c.args, folder_.path());
    EXPECT_TRUE(r.status.exited_with(c.status)) << r.describe_end();
    // The newline is part of the comparison, so the first line must match to its end, while more
    // lines may follow it.
    EXPECT_TRUE(r.errors.starts_with("tessarin-edit: " + c.said + "\n")) << r.errors;
    // A command line that cannot be read must also point to the help; for status 1 nothing is
    // asked of any further lines.
    if (c.status == 2) {
        EXPECT_TRUE(support::contains(r.errors, "try 'tessarin-edit --help'"));
    }
    // The reason goes to standard error alone, so a refusal is not mistaken for the report of a
    // correction.
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(folder_.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Edit, Refusal, ::testing::ValuesIn(refusals),
                         [](const auto& test) { return test_name(test.param.title); });

// A correction cut short and marked, finished by the same command, which
// takes the mark away; a dry run of it says so and changes nothing.
struct marked_case {
    // Titles become test names through test_name, so they have to differ in more than punctuation.
    const char* title;
    prepare before;
    std::vector<std::string> args;
    std::string said;
    std::vector<customer_rec> customers;
    std::vector<bill_rec> bills;
};

// The cases follow a correction through the points where it may stop: after cust.txt, after both
// files but before the mark is removed, and while the mark is being written. In the last one the
// mark breaks off inside the name and cust.txt is still old, so the command makes the whole rename
// and reports the old and new name.
const std::vector<marked_case> marked = {
    {"a rename marked after cust.txt",
     rename_marked,
     {"rename", "2", "Jon Smith"},
     "customer 2: name already \"Jon Smith\"; renamed 3 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })},
    {"a new price marked after cust.txt",
     reprice_marked,
     {"reprice", "--bills", "2", "8.5"},
     "customer 2: price already 8.500000; repriced 3 bills\n",
     customers_with([](auto& c) { c[1].price = 8.5f; }),
     bills_with([](auto& b) {
         // The mark gives no list of bills; the command finds those of customer 2 again and
         // reprices bills 1, 3 and 4.
         for (bill_rec& r : b) {
             if (r.cid == 2) r.price = 8.5f;
         }
     })},
    {"a rename marked after both files",
     [](const scratch_folder& f) {
         // rename_marked leaves the bills old, so the next step brings them up to date. Then only
         // the mark remains, and the run counts 0 bills but still has to remove it.
         rename_marked(f);
         f.write("bill1.txt",
                 support::encode_all(bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })));
     },
     {"rename", "2", "Jon Smith"},
     "customer 2: name already \"Jon Smith\"; 0 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })},
    {"a rename killed as it wrote its mark",
     [](const scratch_folder& f) { f.write("edit.txt", "rename 2 \"Jon"); },
     {"rename", "2", "Jon Smith"},
     "customer 2: name \"Jon Smth\" -> \"Jon Smith\"; 3 bills\n",
     customers_with([](auto& c) { c[1].name = "Jon Smith"; }),
     bills_with([](auto& b) { rename_bills(b, "Jon Smith"); })},
};

void PrintTo(const marked_case& c, std::ostream* os) {
    *os << c.title;
}

class MarkedCorrection : public ::testing::TestWithParam<marked_case> {
  protected:
    void SetUp() override {
        make_register(folder_);
        GetParam().before(folder_);
    }
    scratch_folder folder_{"edit"};
};

TEST_P(MarkedCorrection, TheSameCommandFinishesItAndTakesTheMarkAway) {
    const marked_case& c = GetParam();
    const support::folder_snapshot before = folder_.snapshot();
    std::vector<std::string> dry = c.args;
    dry.insert(dry.begin(), "-n");
    const support::run_result look = run_edit(dry, folder_.path());
    // Not a fatal check: the real run below is worth seeing even when the dry run went wrong.
    EXPECT_TRUE(look.clean_exit()) << look.describe_end() << look.errors;
    EXPECT_EQ(folder_.snapshot(), before) << "the dry run changed something";

    const support::run_result r = run_edit(c.args, folder_.path());
    ASSERT_TRUE(r.clean_exit()) << r.describe_end() << "\n" << r.errors;
    EXPECT_EQ(r.output, c.said);
    EXPECT_EQ(support::customers_in(folder_.contents("cust.txt")), c.customers);
    EXPECT_EQ(support::bills_in(folder_.contents("bill1.txt")), c.bills);
    EXPECT_FALSE(folder_.exists("edit.txt"));
    // The check is silent and ends with 0 for a sound register, so this shows in one step that the
    // bills agree with their customers and no mark is reported.
    const support::run_result check = run_check(folder_.path());
    EXPECT_TRUE(check.clean_exit()) << check.output;
    EXPECT_EQ(check.output, "");
}

INSTANTIATE_TEST_SUITE_P(Edit, MarkedCorrection, ::testing::ValuesIn(marked),
                         [](const auto& test) { return test_name(test.param.title); });

TEST(EditMarkStands, TheCommandToRunFirstNamesTheFolder) {
    scratch_folder place("edit");
    const std::string inner = place.make_folder("office");
    // make_register and rename_marked write at the top of a scratch folder, so the marked register
    // is built in one of its own and then copied into office.
    scratch_folder in_office("edit");
    make_register(in_office);
    rename_marked(in_office);
    for (const char* name : {"cust.txt", "bill1.txt", "cus.txt", "bi.txt", "edit.txt"})
        place.write(std::string("office/") + name, in_office.contents(name));
    // The mark is for customer 2, so removing customer 3 has to be refused. The command in the
    // reply must repeat the -C given, or it would act on the working folder instead.
    const support::run_result r = run_edit({"-C", inner, "remove", "3"}, place.path());
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    // The whole of standard error is compared, with the path unquoted in the command, so the
    // scratch folder's path must contain nothing a shell needs quoted.
    EXPECT_EQ(r.errors,
              "tessarin-edit: " + inner +
                  "/edit.txt: marks a correction of customer 2 that has not finished; run first: "
                  "tessarin-edit -C " +
                  inner + " rename 2 'Jon Smith'; nothing changed\n");
}

TEST(EditCommandLine, AnswersVersionAndHelp) {
    scratch_folder folder("edit");
    support::run_result version = run_edit({"--version"}, folder.path());
    EXPECT_TRUE(version.clean_exit());
    EXPECT_EQ(version.output, "tessarin-edit (Tessarin) " TESSARIN_RELEASE "\n");
    // Help is given even though rename lacks its number and name, so --help is honoured before
    // missing words are complained of.
    support::run_result help = run_edit({"rename", "--help"}, folder.path());
    EXPECT_TRUE(help.clean_exit());
    for (const char* line : {"tessarin-edit [-C DIR] [-n] rename N NAME",
                             "tessarin-edit [-C DIR] [-n] reprice N PRICE [--bills]",
                             "tessarin-edit [-C DIR] [-n] remove N",
                             "tessarin-edit [-C DIR] [-n] restore N", "-n, --dry-run"}) {
        EXPECT_TRUE(support::contains(help.output, line)) << line << " in\n" << help.output;
    }
    // The folder was empty from the start: neither answer needs a register, and neither leaves a
    // file behind.
    EXPECT_TRUE(folder.snapshot().empty());
}

TEST(EditFolder, DashCNamesTheRegistersFolder) {
    scratch_folder place("edit");
    const std::string inner = place.make_folder("office");
    scratch_folder elsewhere("edit");
    const std::string customers = support::encode_all(three_customers);
    // The file of customers is the whole register here, which is enough to reprice a customer
    // without --bills.
    place.write("office/cust.txt", customers);
    support::run_result r = run_edit({"-C", inner, "reprice", "3", "1"}, elsewhere.path());
    ASSERT_TRUE(r.clean_exit()) << r.errors;
    EXPECT_EQ(r.output, "customer 3: price 0.500000 -> 1.000000\n");
    EXPECT_EQ(support::customers_in(place.contents("office/cust.txt")),
              customers_with([](auto& c) { c[2].price = 1.0f; }));
    // The working folder stays empty, so no new copy or mark was written there in place of the
    // folder named.
    EXPECT_TRUE(elsewhere.snapshot().empty());
    support::run_result missing =
        run_edit({"-C", inner + "/none", "remove", "3"}, elsewhere.path());
    EXPECT_TRUE(missing.status.exited_with(1));
    // The system's reason after the colon is left out of the comparison; the beginning and the end
    // are checked.
    EXPECT_TRUE(
        missing.errors.starts_with("tessarin-edit: " + inner + "/none: cannot open the folder: "))
        << missing.errors;
    EXPECT_TRUE(missing.errors.ends_with("; nothing changed\n")) << missing.errors;
}

// A correction cut short between the two files: bill1.txt cannot be
// replaced (a directory sits at its transient name), after cust.txt was.
TEST(EditCutShort, SaysTheCustomerChangedAndHowToFinish) {
    scratch_folder folder("edit");
    make_register(folder);
    // The mark and the new cust.txt do not use this name, so the run gets past them and fails only
    // at the bills.
    ASSERT_EQ(::mkdir(folder.file("temp.txt").c_str(), 0755), 0);
    support::run_result r = run_edit({"rename", "2", "Jon Smith"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_TRUE(r.errors.starts_with("tessarin-edit: temp.txt: ")) << r.errors;
    EXPECT_TRUE(
        r.errors.ends_with("; customer 2 is renamed, its bills not yet; to finish, run "
                           "again: tessarin-edit rename 2 'Jon Smith'\n"))
        << r.errors;
    // The fault, the state reached and the way to finish belong on a single line.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << "one line: " << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")),
              customers_with([](auto& c) { c[1].name = "Jon Smith"; }));
    EXPECT_EQ(folder.contents("bill1.txt"), support::encode_all(four_bills));
    // The mark is left on purpose after this failure: it tells a later run and the check which
    // correction is half done.
    EXPECT_EQ(folder.contents("edit.txt"), "rename 2 \"Jon Smith\"\n");

    // Clears the way so that the second rename can replace bill1.txt.
    ASSERT_EQ(::rmdir(folder.file("temp.txt").c_str()), 0);
    support::run_result check = run_check(folder.path());
    EXPECT_TRUE(check.status.exited_with(1)) << check.describe_end();
    // In four_bills a bill's number equals its place in the file, so one value serves for both:
    // the text for 3 begins "bill1.txt: bill 3 (record 3)". Bill 2 is left out because it belongs
    // to customer 1.
    for (int record : {1, 3, 4}) {
        const std::string finding = "bill1.txt: bill " + std::to_string(record) + " (record " +
                                    std::to_string(record) +
                                    ") carries another name than customer 2";
        EXPECT_TRUE(support::contains(check.output, finding)) << finding << " in\n" << check.output;
    }
    // The remedy the check gives is the same command, and it finishes the rename.
    EXPECT_TRUE(support::contains(check.output, "`tessarin-edit rename 2 'Jon Smith'`"))
        << check.output;
    EXPECT_TRUE(support::contains(check.output,
                                  "edit.txt: marks a rename of customer 2 that did not finish: "
                                  "its bills may still carry the old name; finish it: "
                                  "`tessarin-edit rename 2 'Jon Smith'`"))
        << check.output;

    support::run_result again = run_edit({"rename", "2", "Jon Smith"}, folder.path());
    ASSERT_TRUE(again.clean_exit()) << again.errors;
    // The customer is reported as done and the three bills as changed, so the second run did only
    // the missing half.
    EXPECT_EQ(again.output, "customer 2: name already \"Jon Smith\"; renamed 3 bills\n");
    EXPECT_EQ(support::bills_in(folder.contents("bill1.txt")),
              bills_with([](auto& b) { rename_bills(b, "Jon Smith"); }));
    EXPECT_FALSE(folder.exists("edit.txt"));
    // With the names in agreement and the mark gone, the check that had findings above must now
    // have none.
    support::run_result sound = run_check(folder.path());
    EXPECT_TRUE(sound.clean_exit()) << sound.output;
    EXPECT_EQ(sound.output, "");
}

TEST(EditCutShort, CommandToFinishQuotesWhatTheShellWouldSplit) {
    scratch_folder folder("edit");
    make_register(folder);
    ASSERT_EQ(::mkdir(folder.file("temp.txt").c_str(), 0755), 0);
    // Refused while the command line is read, so nothing is changed and the next run starts from
    // the same register.
    support::run_result r = run_edit({"-C", folder.path(), "rename", "2", "-Jo's"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(2)) << "a name with a dash needs --: " << r.errors;
    r = run_edit({"-C", folder.path(), "rename", "--", "2", "-Jo's"}, folder.path());
    EXPECT_TRUE(r.status.exited_with(1));
    // A single quote cannot stand inside single quotes, so the shell form closes them, adds an
    // escaped quote and opens them again: -Jo's becomes '-Jo'\''s'.
    EXPECT_TRUE(support::contains(r.errors, "to finish, run again: tessarin-edit -C " +
                                                folder.path() + " rename -- 2 '-Jo'\\''s'\n"))
        << r.errors;
}

// Each word that could pass for an option comes after "--" in the command
// to finish: a number below 1, a price, a name.
TEST(EditCutShort, CommandToFinishPutsWordsWithADashAfterTheEndOfOptions) {
    // args is what is typed and again is the command the program must offer. It has an order of
    // its own: in the second case --bills is typed before reprice and comes back after it. A "--"
    // then stands before the number as soon as one of the following words begins with a dash; in
    // the third case that is just the number.
    struct {
        std::vector<std::string> args;
        std::string again;
    } cases[] = {
        {{"rename", "--", "-5", "Bo"}, "tessarin-edit rename -- -5 Bo"},
        {{"--bills", "reprice", "--", "-5", "-2.5"}, "tessarin-edit reprice --bills -- -5 -2.5"},
        {{"reprice", "--bills", "--", "-5", "3"}, "tessarin-edit reprice --bills -- -5 3"},
    };
    for (const auto& c : cases) {
        // A folder for each case, since the run before left its own half-done correction and mark.
        scratch_folder folder("edit");
        make_register(folder);
        folder.append("cust.txt", support::encode(customer_rec{"Neg", -5, 1.0f}));
        // Without a bill of its own, customer -5 would leave bill1.txt as it is, and the directory
        // at temp.txt would not stop the run.
        folder.append("bill1.txt", support::encode(bill_rec{5, -5, "Neg", 1.0f, 3}));
        ASSERT_EQ(::mkdir(folder.file("temp.txt").c_str(), 0755), 0);
        support::run_result r = run_edit(c.args, folder.path());
        EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
        EXPECT_TRUE(support::contains(r.errors, "to finish, run again: " + c.again + "\n"))
            << r.errors;
    }
}

// One fault of the register, met by tessarin-report and tessarin-edit in
// the folder given with -C: the same sentence, the file named as given,
// each program then saying what it did not do.
struct shared_fault_case {
    const char* what;
    // Called with the folder and the path inside it at which the fault is to appear; nothing may
    // be at that path yet.
    std::function<void(const scratch_folder&, const std::string&)> plant;
};

// Three things that are not plain files. A link's target is read from the link's own folder, so
// "../else" at office/cust.txt means the file else beside office.
const std::vector<shared_fault_case> shared_faults = {
    {"a link", [](const scratch_folder& f,
                  const std::string& at) { f.place(at, support::file_entry::link_to("../else")); }},
    {"a FIFO", [](const scratch_folder& f,
                  const std::string& at) { ASSERT_EQ(::mkfifo(f.file(at).c_str(), 0644), 0); }},
    {"a folder", [](const scratch_folder& f, const std::string& at) { f.make_folder(at); }},
};

void PrintTo(const shared_fault_case& c, std::ostream* os) {
    *os << c.what;
}

// What a program's message says of the fault: after "PROGRAM: ", before
// the "; " that begins what was not done.
std::string fault_sentence(const std::string& errors, const std::string& program) {
    // A message without the expected program name comes back marked with that name, so the two
    // programs' results cannot compare equal by accident and the failure shows the text.
    if (!errors.starts_with(program + ": ")) return "(not " + program + "'s): " + errors;
    const std::string rest = errors.substr(program.size() + 2);
    // "tessarin-edit: office/cust.txt: is not a plain file; nothing changed" gives
    // "office/cust.txt: is not a plain file". When there is no "; ", find returns npos and the
    // whole rest is returned.
    return rest.substr(0, rest.find("; "));
}

class SharedFault : public ::testing::TestWithParam<shared_fault_case> {};

TEST_P(SharedFault, ReadsTheSameFromReportAndEdit) {
    scratch_folder place("edit");
    place.make_folder("office");
    // The target of the link case: a readable customer file, so following the link would succeed
    // and show up as a missing refusal. The other cases do not use it.
    place.write("else", support::encode_all(three_customers));
    place.write("office/bill1.txt", support::encode_all(four_bills));
    place.write("office/cus.txt", "3");
    place.write("office/bi.txt", "4");
    // cust.txt was left out above so that the fault can take its name.
    GetParam().plant(place, "office/cust.txt");
    const support::folder_snapshot before = support::snapshot_of(place.file("office"));

    support::launch_options report_options;
    report_options.argv = {TESSARIN_REPORT, "-C", "office", "customers"};
    report_options.folder = place.path();
    report_options.whole_input = "";
    const support::run_result report = support::run(report_options, "", support::hang_limit);
    const support::run_result edit = run_edit({"-C", "office", "rename", "1", "Bo"}, place.path());

    EXPECT_TRUE(report.status.exited_with(1)) << report.describe_end();
    EXPECT_TRUE(edit.status.exited_with(1)) << edit.describe_end();
    const std::string said = fault_sentence(report.errors, "tessarin-report");
    // Compared with each other first, and then with the fixed wording below, so a failure tells a
    // difference between the programs from a changed sentence.
    EXPECT_EQ(said, fault_sentence(edit.errors, "tessarin-edit"));
    EXPECT_EQ(said, "office/cust.txt: is not a plain file");
    EXPECT_EQ(report.errors, "tessarin-report: " + said + "; nothing written\n");
    EXPECT_EQ(edit.errors, "tessarin-edit: " + said + "; nothing changed\n");
    EXPECT_EQ(support::snapshot_of(place.file("office")), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, SharedFault, ::testing::ValuesIn(shared_faults),
                         [](const auto& test) { return test_name(test.param.what); });

TEST(EditAndCheck, ARepriceWithoutBillsLeavesASoundRegister) {
    scratch_folder folder("edit");
    make_register(folder);
    // Shows that the register is sound before the reprice, so a finding afterwards would come from
    // the reprice.
    ASSERT_TRUE(run_check(folder.path()).clean_exit());
    ASSERT_TRUE(run_edit({"reprice", "2", "9.75"}, folder.path()).clean_exit());
    support::run_result check = run_check(folder.path());
    EXPECT_TRUE(check.clean_exit()) << check.output;
    // The customer is now at 9.75 and its bills are still at 7.25. The check accepts that, while
    // it reports a bill with another name, as EditCutShort shows.
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(support::bills_in(folder.contents("bill1.txt")), four_bills);
}

}  // namespace

namespace {

// A screen that cannot be written: the correction is still made whole, and
// the program says why it could not tell, with status 1.
struct screen_case {
    const char* title;
    // Alters the launch options before the program starts, so the output is unusable from its
    // first write.
    std::function<void(support::launch_options&)> screen;
    std::string said;
};

// A write to /dev/full fails for lack of space, and one to a closed descriptor fails as a bad
// descriptor. The texts are the whole of standard error.
const std::vector<screen_case> screens = {
    {"a full disk", [](support::launch_options& o) { o.output_file = "/dev/full"; },
     "tessarin-edit: standard output: No space left on device\n"},
    {"a closed descriptor", [](support::launch_options& o) { o.closed = {STDOUT_FILENO}; },
     "tessarin-edit: standard output: Bad file descriptor\n"},
};

void PrintTo(const screen_case& c, std::ostream* os) {
    *os << c.title;
}

class EditScreen : public ::testing::TestWithParam<screen_case> {};

TEST_P(EditScreen, TheCorrectionIsMadeAndTheLostScreenSaid) {
    scratch_folder folder("edit");
    make_register(folder);
    support::launch_options options = edit_options({"rename", "2", "Jon Smith"}, folder.path());
    GetParam().screen(options);
    support::run_result r = support::run(options, "", support::hang_limit);
    // Status 1 does not mean here that nothing changed: the two comparisons below require both
    // files to be fully corrected.
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_EQ(r.errors, GetParam().said);
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")),
              customers_with([](auto& c) { c[1].name = "Jon Smith"; }));
    EXPECT_EQ(support::bills_in(folder.contents("bill1.txt")),
              bills_with([](auto& b) { rename_bills(b, "Jon Smith"); }));
}

INSTANTIATE_TEST_SUITE_P(Edit, EditScreen, ::testing::ValuesIn(screens),
                         [](const auto& test) { return test_name(test.param.title); });

// A file-size limit that cust.txt fits under and bill1.txt does not: the
// write fails as on a full disk, between the two files, and nothing
// temporary is left.
TEST(EditCutShort, AFileSizeLimitBetweenTheTwoFilesIsSaidAndFinishedLater) {
    scratch_folder folder("edit");
    make_register(folder);
    std::vector<bill_rec> many = four_bills;
    // Four bills take 4 x 36 = 144 bytes and would fit under the limit of 200 as well. Eight more,
    // all for customer 2, bring the file to 12 x 36 = 432, so only the bills are too large.
    // Customer 2 then has 3 + 8 = 11 bills.
    for (std::int32_t b = 5; b <= 12; ++b) many.push_back({b, 2, "Jon Smth", 7.25f, b});
    folder.write("bill1.txt", support::encode_all(many));
    // Keeps the bill counter level with the highest bill, so that the final check has nothing to
    // report.
    folder.write("bi.txt", "12");
    support::launch_options options = edit_options({"rename", "2", "Jon Smith"}, folder.path());
    options.file_size_limit = 200;  // cust.txt is 84 bytes, bill1.txt 432
    support::run_result r = support::run(options, "", support::hang_limit);
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_TRUE(support::contains(r.errors, "File too large")) << r.errors;
    EXPECT_TRUE(support::contains(r.errors,
                                  "customer 2 is renamed, its bills not yet; to finish, "
                                  "run again: tessarin-edit rename 2 'Jon Smith'\n"))
        << r.errors;
    EXPECT_EQ(support::customers_in(folder.contents("cust.txt")),
              customers_with([](auto& c) { c[1].name = "Jon Smith"; }));
    // The old bill file is still whole, because the new content was being written under another
    // name when the limit was reached.
    EXPECT_EQ(folder.contents("bill1.txt"), support::encode_all(many));
    EXPECT_FALSE(folder.exists("temp.txt"));
    EXPECT_FALSE(folder.exists("cust.txt.new"));

    // Run without the limit, the same command finds the customer done and renames all 11 bills.
    support::run_result again = run_edit({"rename", "2", "Jon Smith"}, folder.path());
    ASSERT_TRUE(again.clean_exit()) << again.errors;
    EXPECT_EQ(again.output, "customer 2: name already \"Jon Smith\"; renamed 11 bills\n");
    support::run_result check = run_check(folder.path());
    EXPECT_TRUE(check.clean_exit()) << check.output;
}

// Before cust.txt: nothing changes.
TEST(EditRefused, AFileSizeLimitBelowCustTxtChangesNothing) {
    scratch_folder folder("edit");
    make_register(folder);
    const support::folder_snapshot before = folder.snapshot();
    support::launch_options options = edit_options({"reprice", "1", "3"}, folder.path());
    // Below the 84 bytes of cust.txt, so the first of the two files cannot be written either.
    options.file_size_limit = 50;
    support::run_result r = support::run(options, "", support::hang_limit);
    EXPECT_TRUE(r.status.exited_with(1)) << r.describe_end();
    EXPECT_TRUE(
        r.errors.starts_with("tessarin-edit: cust.txt.new: cannot write: File too large; "
                             "nothing changed\n"))
        << r.errors;
    // Also shows that the unfinished cust.txt.new was removed again.
    EXPECT_EQ(folder.snapshot(), before);
}

}  // namespace

namespace {

// A bad copy cut cust.txt to 150 bytes: five whole records and the first 10
// bytes of the sixth, customer 7's (customer 6 was removed); customer 8 is
// gone whole. Bills still name both, so check says the file was cut,
// names them, and gives each bill the restore that brings its customer
// back; restored, the register is sound and its bills are as they were.
TEST(EditRestore, ACustomerFileCutShortComesBackToSoundWithItsBills) {
    scratch_folder folder("edit");
    std::vector<customer_rec> customers;
    std::vector<bill_rec> bills;
    for (std::int32_t n = 1; n <= 8; ++n) {
        const std::string name = "Customer " + std::to_string(n);
        // A bill gets the same name and price as its customer, which is what lets a restore from
        // the bill rebuild the lost record exactly. Prices such as 8.5 for customer 7 are exact in
        // single precision.
        customers.push_back({name, n, 1.5f + static_cast<float>(n)});
        // Customer 6 gets no bill so that it can be removed below. From there on a bill's place
        // lags its number by one: bill 7 is record 6 and bill 8 is record 7.
        if (n != 6) bills.push_back({n, n, name, 1.5f + static_cast<float>(n), 10 * n});
    }
    folder.write("cust.txt", support::encode_all(customers));
    folder.write("bill1.txt", support::encode_all(bills));
    folder.write("cus.txt", "8");
    folder.write("bi.txt", "8");
    // Leaves a gap in the numbers, so the findings and restores have to go by number and not by
    // place in the file.
    ASSERT_TRUE(run_edit({"remove", "6"}, folder.path()).clean_exit());
    const std::string whole = folder.contents("cust.txt");
    const std::string bill_file = folder.contents("bill1.txt");
    ASSERT_EQ(whole.size(), 7 * support::customer_size);
    // The records of customers 1 to 5 take 5 x 28 = 140 bytes, and the remaining 10 are the start
    // of customer 7.
    folder.write("cust.txt", whole.substr(0, 150));

    const std::string restore =
        "bring the customer back under its number, with the name and "
        "price of the highest bill that names it: ";
    support::run_result check = run_check(folder.path());
    EXPECT_TRUE(check.status.exited_with(1)) << check.describe_end();
    EXPECT_EQ(check.output,
              "bill1.txt: bill 7 (record 6) is for customer 7, who is in no customer record; " +
                  restore + "`tessarin-edit restore 7`\n" +
                  "bill1.txt: bill 8 (record 7) is for customer 8, who is in no customer record; " +
                  restore + "`tessarin-edit restore 8`\n" +
                  "cust.txt: ends in a partial record of 10 bytes, and bills name customers it "
                  "lacks: it was cut short, and confirmed customers are missing: customer 7 "
                  "(bill 7), customer 8 (bill 8); restore it from a backup before the next "
                  "change, which cuts the partial record off; or bring each customer back under "
                  "its number, as the findings of its bills say\n");

    // The first restore also has to drop the 10 bytes at the end; the second then adds to a file
    // of whole records. Both numbers are within the counter's 8, so they count as issued.
    for (const char* number : {"7", "8"}) {
        support::run_result r = run_edit({"restore", number}, folder.path());
        EXPECT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
    }
    // Compared byte for byte with the file before the cut, so order, numbers, names and prices are
    // all back.
    EXPECT_EQ(folder.contents("cust.txt"), whole);
    EXPECT_EQ(folder.contents("bill1.txt"), bill_file);
    EXPECT_EQ(folder.contents("cus.txt"), "8");
    support::run_result sound = run_check(folder.path());
    EXPECT_TRUE(sound.clean_exit()) << sound.describe_end() << sound.output;
    EXPECT_EQ(sound.output, "");
}

// After a removal the counter alone shows the removed number: a counter
// lost then is set from the records to at least the highest of them, and
// check says that the removed number may lie above.
TEST(EditAndCheck, ACounterLostAfterARemovalIsSetToAtLeastTheHighestRecord) {
    scratch_folder folder("edit");
    make_register(folder);
    // Customer 3 has no bills, so it can go; the highest number left in cust.txt is then 2.
    ASSERT_TRUE(run_edit({"remove", "3"}, folder.path()).clean_exit());
    EXPECT_EQ(folder.contents("cus.txt"), "3");
    // The damage takes away the last trace of number 3, as neither a customer nor a bill names it.
    folder.write("cus.txt", "3x");
    support::run_result check = run_check(folder.path());
    // The records lead only to 2, so the advice says "at least 2" and warns of removed numbers
    // above it. Had 2 been given as certain, number 3 could be issued a second time.
    EXPECT_EQ(check.output,
              "cus.txt: is damaged: it holds \"3x\", not a number as the program reads it; the "
              "program goes by the highest number in cust.txt; set it to at least 2: `flock . sh "
              "-c 'echo 2 > cus.txt'`; numbers of removed customers above 2 may have been issued, "
              "so take the last backup's counter instead when it is higher\n");
}

}  // namespace
