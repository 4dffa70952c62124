/*
 * Builds a small consistent register of customers, bills and counters, and a table of ways to
 * spoil it, each paired with the findings expected for it. write_sound lays down the consistent
 * files first; a change from planted_problems then alters the same folder, often through
 * customers_with or bills_with, so that little beyond the intended record differs. Entries state
 * only what they alter, and some read, link or remove files that write_sound made, so they depend
 * on that order. The expected remedies are put together from shared phrases and small functions
 * that fill in file names and numbers, and txt_lines turns a list of findings into one text.
 */
#include "planted_registers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace report_test {

// The changes in the table reach these records by index: c[0] is customer 1, c[1] customer 2 and
// c[2] customer 3. Inserting or reordering a customer here would shift what those changes touch,
// and the highest number, 3, is also written into cus.txt and damaged_customers.
const std::vector<customer> sound_customers = {
    {1, "Ann Lee", 5.5f}, {2, "Bo Smith", 2.25f}, {3, "Cy Dee", 1.0f}};
// By index, b[0] and b[2] belong to customer 1, b[1] to customer 2 and b[3] to customer 3, with
// the customer's name and price repeated in each. A change that renumbers or renames a customer
// must do the same to these bills, or the case brings findings it does not list.
const std::vector<bill> sound_bills = {{1, 1, "Ann Lee", 5.5f, 120},
                                       {2, 2, "Bo Smith", 2.25f, 7},
                                       {3, 1, "Ann Lee", 5.5f, 99},
                                       {4, 3, "Cy Dee", 1.0f, 10}};

// Writes the state that by itself gives no finding. The table's changes run on top of it, so a
// file that a change leaves alone still has the contents given here.
void write_sound(const support::scratch_folder& f) {
    f.write("cust.txt", customers_file(sound_customers));
    f.write("bill1.txt", bills_file(sound_bills));
    // Each counter equals the highest number in its record file, 3 customers and 4 bills here.
    // That is the lowest value that does not count as behind, so a case that adds a higher number
    // has to raise the counter as well.
    f.write("cus.txt", "3");
    f.write("bi.txt", "4");
}

// Applies the change to a copy, so sound_customers stays as it is for the next case. The callback
// works in place on the whole vector and may edit, insert, swap or drop records.
std::vector<customer> customers_with(const std::function<void(std::vector<customer>&)>& change) {
    std::vector<customer> c = sound_customers;
    change(c);
    return c;
}

// The counterpart of customers_with for bills: the copy starts from sound_bills, so bills that the
// callback does not touch still match the sound customers.
std::vector<bill> bills_with(const std::function<void(std::vector<bill>&)>& change) {
    std::vector<bill> b = sound_bills;
    change(b);
    return b;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of planted_problem. It keeps a failure message to the case's description instead of a dump of
// the object.
void PrintTo(const planted_problem& c, std::ostream* os) {
    *os << c.what;
}

// Shared by the cases where a record file ends in an incomplete record. The remedy asks for no
// action, unlike the one for a record that is whole but wrong.
const std::string cut_off =
    "nothing to do: the program cuts it off at its next change, nothing confirmed is in it";
// This must stay above not_rising and the other constants that append it. Namespace-scope objects
// in one source file are constructed in the order of their definitions, so a later by_hand would
// be read before it exists.
const std::string by_hand = "ask who changed it by hand, or restore it from a backup";
const std::string not_rising =
    "the program adds customers only at the end, each number above the last; " + by_hand;
// Used when a bill's customer number lies above the highest one known, or when there is no
// customer file at all. A number inside the known range gets restorable instead.
const std::string nobodys_bill =
    "it still shows and may be deleted; ask who changed cust.txt or this file by hand, or "
    "restore them from a backup";
// Builds the remedy for a counter that is missing, damaged or too low. With "cus.txt", "removed
// customers" and 3 it gives `flock . sh -c 'echo 3 > cus.txt'` and warns that numbers above 3 may
// have been issued to customers since removed, which the remaining records cannot show.
std::string at_least(const std::string& counter, const std::string& gone, int least) {
    const std::string n = std::to_string(least);
    // The redirection sits inside the sh -c text on purpose. Written outside it, the calling shell
    // would open and empty the counter before flock had the folder's lock.
    return "set it to at least " + n + ": `flock . sh -c 'echo " + n + " > " + counter +
           "'`; numbers of " + gone + " above " + n +
           " may have been issued, so take the last backup's counter instead when it is higher";
}
// The 3 is the highest number in sound_customers, so this phrase fits only cases that leave that
// maximum alone. A case that changes it calls at_least with its own number.
const std::string damaged_customers = "the program goes by the highest number in cust.txt; " +
                                      at_least("cus.txt", "removed customers", 3);
// The 4 is the highest number in sound_bills. The case that drops the last bill spells the remedy
// out with 3 instead of using this phrase.
const std::string damaged_bills = "the program goes by the highest number in bill1.txt; " +
                                  at_least("bi.txt", "deleted bills", 4);
// Shared by record files and counters that turn out to be a folder, a link or a FIFO. It is the
// whole remedy whichever of these kinds is found.
const std::string not_plain =
    "the program will not use it: ask who put it there, and put the register's own file at its "
    "name";

// Takes the place of a rename or remove command when the customer number is on more than one
// record, since such a command could not tell which record is meant.
const std::string on_several =
    "no correction takes a number that several records carry: " + by_hand;
// For a customer whose price is infinite or not a number. The wording for a bill with such a price
// differs, because a bill keeps the price it was made with, so that case has its own text.
const std::string no_price =
    "each bill made for it takes that price, and its total shows as no number; no command knows "
    "what it was: " +
    by_hand;

// The remedy for a bill whose customer is gone but whose number lies within the range already
// used, such as customer 5 when the numbers run up to 9. The command needs only the number, as
// name and price come from the bills.
std::string restorable(int customer) {
    return "bring the customer back under its number, with the name and price of the highest "
           "bill that names it: `tessarin-edit restore " +
           std::to_string(customer) + "`";
}

// The caller gives the reason the file can go, which depends on what it holds: nothing beyond the
// real file, or records that were not confirmed. Running rm under flock keeps it from pulling the
// file away from a change in progress.
std::string removable(const std::string& file, const std::string& why) {
    return "remove it while no change runs: `flock . sh -c 'rm " + file + "'`; " + why;
}

// Wraps the command that completes a marked correction. The caller passes it already quoted for
// the shell, since it is placed between backquotes as it stands.
std::string finish_marked(const std::string& command) {
    return "finish it: `" + command + "`; until then tessarin-edit makes no other correction";
}

// For an edit.txt that cannot be taken as a mark. The file name is fixed, and only the reason
// varies: unreadable contents, a customer file that disagrees, or something that is not a plain
// file.
std::string not_a_mark(const std::string& why) {
    return "remove it: `flock . sh -c 'rm edit.txt'`; " + why;
}

namespace {

// "them" for several kinds of bit, "it" for one.
std::string program_bits_mend(const std::string& file, bool several = false) {
    // The flag changes only the pronoun. The command is the same for each case, as a-xst clears
    // the execute, set-user-ID, set-group-ID and sticky bits in one go: mode 6775 becomes 0664,
    // and 0744 becomes 0644.
    return std::string(several ? "whoever set them" : "whoever set it") +
           " may mean it to run as a program: `chmod a-xst " + file + "` (its owner or root)";
}

}  // namespace

// Gives one line per finding, the message and its remedy parted by "; ", in the order of the
// vector. An empty vector gives an empty string, so a case without problems expects no text at
// all.
std::string txt_lines(const std::vector<finding>& findings) {
    std::string text;
    for (const finding& f : findings) text += f.line + "; " + f.remedy + "\n";
    return text;
}

// Each entry holds a description, a change to a folder that write_sound has filled, and the
// findings expected in their order. An empty list of findings marks a state that looks odd but has
// to be accepted. The ASSERT_EQ calls return from the lambda they stand in, so a failed system
// call ends that change but not its caller.
const std::vector<planted_problem> planted_problems = {
    {"partial customer record",
     [](const auto& f) { f.append("cust.txt", "torn!"); },
     {{"cust.txt: ends in a partial record of 5 bytes (a write cut short)", cut_off}}},
    {"partial bill record",
     [](const auto& f) {
         // Cuts one whole record short at 35 bytes, as an interrupted append would. The four bills
         // before it stay whole, so the partial tail is the only finding, and bi.txt at 4 is not
         // called behind although the cut record was to be bill 5.
         f.append("bill1.txt", bill_record(5, 1, "Ann Lee", 5.5f, 1).substr(0, 35));
     },
     {{"bill1.txt: ends in a partial record of 35 bytes (a write cut short)", cut_off}}},
    {"a customer number on two records",
     [](const auto& f) {
         // The repeated number 2 comes after 3, so one added record breaks two rules: the numbers
         // no longer rise, and 2 is on two records. The highest number is still 3, which keeps the
         // counter sound.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.push_back({2, "Bo Again", 1.0f});
                 })));
     },
     {{"cust.txt: record 4 carries customer number 2, not above the 3 before it", not_rising},
      {"cust.txt: customer number 2 is on 2 records",
       "the menu finds only the first of them; " + by_hand}}},
    {"a bill number on three records",
     [](const auto& f) {
         // Two more bills numbered 2 make three with the sound one, and they give a single finding
         // with the count. No finding about order is listed, because bill numbers, unlike customer
         // numbers, need not rise.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({2, 2, "Bo Smith", 2.25f, 1});
                     b.push_back({2, 3, "Cy Dee", 1.0f, 2});
                 })));
     },
     {{"bill1.txt: bill number 2 is on 3 records",
       "the display shows only the first of them, and a deletion removes them all; " + by_hand}}},
    {"customer numbers that do not rise",
     [](const auto& f) {
         // The order becomes 1, 3, 2. Only the 2 is reported, since it is the record that is not
         // above the highest before it; the numbers themselves are still distinct, and the bills
         // still find their customers.
         f.write("cust.txt",
                 customers_file(customers_with([](auto& c) { std::swap(c[1], c[2]); })));
     },
     {{"cust.txt: record 3 carries customer number 2, not above the 3 before it", not_rising}}},
    {"customer numbers that do not rise from the first record",
     [](const auto& f) {
         // The numbers become 5, 2, 3, yet only record 2 is reported. Record 3 carries 3, which is
         // above the 2 just before it, so one number out of line does not bring a finding for each
         // later record.
         f.write("cust.txt", customers_file(customers_with([](auto& c) { c[0].number = 5; })));
         // Both of Ann Lee's bills follow her to number 5; otherwise they would be reported as
         // bills for a customer nobody is.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[0].customer = 5;
                     b[2].customer = 5;
                 })));
         // With 5 now the highest customer number, a counter left at 3 would add a finding about
         // being behind.
         f.write("cus.txt", "5");
     },
     {{"cust.txt: record 2 carries customer number 2, not above the 5 before it", not_rising}}},
    {"numbers not rising at the last customer, bills still compared",
     [](const auto& f) {
         // The numbers become 1, 4, 2, so Bo Smith is customer 4 and Cy Dee customer 2. The break
         // in order is at the last record, which checks that bills are still matched when the
         // customers are not sorted.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[1].number = 4;
                     c[2].number = 2;
                 })));
         // The first two lines keep the sound bills in step with the new numbers. The two added
         // bills are the problems: bill 5 names customer 3, who no longer exists, and bill 6 says
         // Bo Smith where customer 2 is now Cy Dee.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[1].customer = 4;
                     b[3].customer = 2;
                     b.push_back({5, 3, "Cy Dee", 1.0f, 1});
                     b.push_back({6, 2, "Bo Smith", 2.25f, 1});
                 })));
         // Both counters are raised to the new highest numbers, 4 and 6, so that only the three
         // intended findings remain.
         f.write("cus.txt", "4");
         f.write("bi.txt", "6");
     },
     {{"cust.txt: record 3 carries customer number 2, not above the 4 before it", not_rising},
      {"bill1.txt: bill 5 (record 5) is for customer 3, who is in no customer record",
       restorable(3)},
      {"bill1.txt: bill 6 (record 6) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 'Cy Dee'`"}}},
    {"gaps in the customer numbers are no problem",
     [](const auto& f) {
         // The numbers 2, 3, 7, 8, 20 rise but leave gaps and do not start at 1, as happens once
         // customers are removed. A lookup that took the number for a position in the file would
         // fail here.
         f.write("cust.txt", customers_file({{2, "Ann Lee", 5.5f},
                                             {3, "Bo Smith", 2.25f},
                                             {7, "Cy Dee", 1.0f},
                                             {8, "Di Fox", 3.0f},
                                             {20, "Ed Gray", 4.0f}}));
         // The bills name customers 2, 20, 7, 8 and 3, out of order, so the match cannot depend on
         // bills and customers running side by side.
         f.write("bill1.txt", bills_file({{1, 2, "Ann Lee", 5.5f, 1},
                                          {2, 20, "Ed Gray", 4.0f, 2},
                                          {3, 7, "Cy Dee", 1.0f, 3},
                                          {4, 8, "Di Fox", 3.0f, 4},
                                          {5, 3, "Bo Smith", 2.25f, 5}}));
         f.write("cus.txt", "20");
         f.write("bi.txt", "5");
     },
     {}},
    {"a bill for a customer number in a gap",
     [](const auto& f) {
         // The customers become 1, 4 and 9, which leaves a gap around 5.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[1].number = 4;
                     c[2].number = 9;
                 })));
         // Bill 2 follows Bo Smith to number 4, while bill 4 is pointed at 5. That lies below the
         // highest number 9, so it can have belonged to a removed customer, and the remedy is to
         // restore it.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[1].customer = 4;
                     b[3].customer = 5;
                 })));
         f.write("cus.txt", "9");
     },
     {{"bill1.txt: bill 4 (record 4) is for customer 5, who is in no customer record",
       restorable(5)}}},
    {"bills that cross are no problem",
     [](const auto& f) {
         // The bills stand in the order 1, 3, 2, 4. The same swap among customers is a problem,
         // but for bills it is accepted.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { std::swap(b[1], b[2]); })));
     },
     {}},
    {"a counter with a CR LF line end is sound",
     [](const auto& f) { f.write("cus.txt", "3\r\n"); },
     {}},
    {"a counter whose digits are followed by more",
     [](const auto& f) { f.write("bi.txt", "4e3"); },
     {{"bi.txt: is damaged: it holds \"4e3\", not a number as the program reads it",
       damaged_bills}}},
    {"a counter with a zero byte",
     [](const auto& f) { f.write("bi.txt", std::string("4\0", 2)); },
     {{"bi.txt: is damaged: it holds \"4\\x00\", not a number as the program reads it",
       damaged_bills}}},
    {"a long damaged counter",
     [](const auto& f) { f.write("cus.txt", std::string(40, '9')); },
     {{"cus.txt: is damaged: it holds \"99999999999999999999\"..., not a number as the program "
       "reads it",
       damaged_customers}}},
    {"a counter of a number and many blanks is sound",
     [](const auto& f) { f.write("cus.txt", "3" + std::string(5000, ' ') + "\n"); },
     {}},
    {"a counter of a number, many blanks and a letter",
     [](const auto& f) { f.write("cus.txt", "3" + std::string(5000, ' ') + "x"); },
     {{"cus.txt: is damaged: it holds \"3                   \"..., not a number as the program "
       "reads it",
       damaged_customers}}},
    {"a counter behind its records",
     [](const auto& f) { f.write("bi.txt", "2"); },
     {{"bi.txt: holds 2, behind the highest bill number 4 in bill1.txt",
       "was an old copy put back? " + at_least("bi.txt", "deleted bills", 4)}}},
    {"a damaged bill counter after the highest bill was deleted",
     [](const auto& f) {
         // Dropping bill 4 leaves 3 as the highest number in bill1.txt. The damaged counter "4x"
         // is not mined for its leading 4, so the advice is at least 3, with the warning that
         // higher numbers may have been issued.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b.pop_back(); })));
         f.write("bi.txt", "4x");
     },
     {{"bi.txt: is damaged: it holds \"4x\", not a number as the program reads it",
       "the program goes by the highest number in bill1.txt; " +
           at_least("bi.txt", "deleted bills", 3)}}},
    {"a missing customer counter after the last customer was removed",
     [](const auto& f) {
         // Customer 3 is dropped together with the one bill that names them, so the missing
         // counter is the only finding and its advice falls to at least 2.
         f.write("cust.txt", customers_file(customers_with([](auto& c) { c.pop_back(); })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b.pop_back(); })));
         f.remove("cus.txt");
     },
     {{"cus.txt: is missing, while cust.txt has records",
       "the next number follows the highest in cust.txt; " +
           at_least("cus.txt", "removed customers", 2)}}},
    {"a counter ahead of its records is no problem",
     [](const auto& f) { f.write("bi.txt", "90"); },
     {}},
    {"a missing counter",
     [](const auto& f) { f.remove("cus.txt"); },
     {{"cus.txt: is missing, while cust.txt has records",
       "the next number follows the highest in cust.txt; " +
           at_least("cus.txt", "removed customers", 3)}}},
    {"a missing counter with no records is no problem",
     [](const auto& f) {
         // The counter's absence is reported only when the record file has records. Here both are
         // gone or empty, as in a register with no bills yet.
         f.remove("bi.txt");
         f.write("bill1.txt", "");
     },
     {}},
    {"a bill for a customer nobody is",
     [](const auto& f) {
         // Customer 9 is above the highest customer number and the counter, both 3, so the number
         // was not issued as far as the files show. The remedy is therefore nobodys_bill and not a
         // restore.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[3].customer = 9; })));
     },
     {{"bill1.txt: bill 4 (record 4) is for customer 9, who is in no customer record",
       nobodys_bill}}},
    {"bills with no customer file at all",
     [](const auto& f) {
         // The counter goes along with the customer file, and that brings no finding of its own
         // because there are no customer records. A single bill keeps the list to one finding, and
         // its counter is lowered to match.
         f.remove("cust.txt");
         f.remove("cus.txt");
         f.write("bill1.txt", bills_file({{1, 1, "Ann Lee", 5.5f, 1}}));
         f.write("bi.txt", "1");
     },
     {{"bill1.txt: bill 1 (record 1) is for customer 1, who is in no customer record",
       nobodys_bill}}},
    {"a bill with another name",
     [](const auto& f) {
         // Customer 2 is still Bo Smith, so the name in the remedy comes from the customer record.
         // It is quoted because of its space.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo Smyth"; })));
     },
     {{"bill1.txt: bill 2 (record 2) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 'Bo Smith'`"}}},
    {"a bill with another name, its customer's hard to type",
     [](const auto& f) {
         // The first name needs care in a shell: inside single quotes its apostrophe must be
         // written '\'' while the double quotes can stay. The second ends in the DEL byte, which
         // cannot be shown as typed, so the command says NAME and leaves the choice to the reader.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[1].name = "Bo's \"Bar\"";
                     c[2].name = "Cy\x7f";
                 })));
         // These bills differ from their customers, so customer 3 appears twice in the findings:
         // once for the bill that disagrees and once for the control character in the customer's
         // own name. The findings on bills come before those on characters.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[1].name = "Bo";
                     b[3].name = "Cy";
                 })));
     },
     {{"bill1.txt: bill 2 (record 2) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 'Bo'\\''s \"Bar\"'`"},
      {"bill1.txt: bill 4 (record 4) carries another name than customer 3",
       "give its bills the customer's name: `tessarin-edit rename 3 NAME`"},
      {"cust.txt: the name of customer 3 (record 3) has control characters",
       "the screen shows each as ?; give it a name that shows as it is: `tessarin-edit rename 3 "
       "NAME`"}}},
    {"a bill with another name, its customer's beginning with a dash",
     [](const auto& f) {
         // A name that begins with a dash would be read as an option, so the command puts --
         // before it. It has nothing that needs quotes.
         f.write("cust.txt", customers_file(customers_with([](auto& c) { c[1].name = "-Bo"; })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo"; })));
     },
     {{"bill1.txt: bill 2 (record 2) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 -- -Bo`"}}},
    {"a bill with another price is no problem: a bill keeps its price",
     [](const auto& f) {
         // Bill 3 now has 5.25 where customer 1 has 5.5. Prices, unlike names, are not compared
         // with the customer record.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[2].price = 5.25f; })));
     },
     {}},
    {"bytes after the zero of a name are no problem",
     [](const auto& f) {
         // The explicit length 16 is needed, as a string built from the literal alone would stop
         // at the zero: 7 letters, the zero and 8 leftover bytes. Only the part before the zero
         // counts as the name.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[0].name = std::string("Ann Lee\0old text", 16);
                 })));
     },
     {}},
    {"bytes after the zero of a bill's name are no problem",
     [](const auto& f) {
         // Both sides carry leftovers here, and different ones: customer 2 has "Ann Lee" after the
         // zero, bill 2 has "Cy Dee". A comparison of the whole field would report them as
         // different names.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[1].name = std::string("Bo Smith\0Ann Lee", 16);
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     // The bytes after the zero are not valid UTF-8 either, so a scan for control
                     // characters or bad text has to stop at the zero as well.
                     b[0].name = std::string("Ann Lee\0\xff\xff\xff", 11);
                     b[1].name = std::string("Bo Smith\0Cy Dee", 15);
                 })));
     },
     {}},
    {"a bill's name apart from its customer's only in its last byte",
     [](const auto& f) {
         // The name has 19 letters, the most that leaves room for the zero byte in the field. Both
         // customers get the same one, so the two bills below are each compared with it.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[0].name = "ABCDEFGHIJKLMNOPQRS";
                     c[1].name = "ABCDEFGHIJKLMNOPQRS";
                 })));
         // Bill 1 matches. Bill 2 has the full length but ends in T instead of S, and bill 3 lacks
         // the S altogether. A comparison that stopped one byte early would miss both.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[0].name = "ABCDEFGHIJKLMNOPQRS";
                     b[1].name = "ABCDEFGHIJKLMNOPQRT";
                     b[2].name = "ABCDEFGHIJKLMNOPQR";
                 })));
     },
     {{"bill1.txt: bill 2 (record 2) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 ABCDEFGHIJKLMNOPQRS`"},
      {"bill1.txt: bill 3 (record 3) carries another name than customer 1",
       "give its bills the customer's name: `tessarin-edit rename 1 ABCDEFGHIJKLMNOPQRS`"}}},
    {"a customer name with an escape",
     [](const auto& f) {
         f.write("cust.txt",
                 customers_file(customers_with([](auto& c) { c[1].name = "Bo\x1b[2J"; })));
         // The bill takes the same bytes as the customer, so the names agree and the control
         // character is reported once, on the customer record.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo\x1b[2J"; })));
     },
     {{"cust.txt: the name of customer 2 (record 2) has control characters",
       "the screen shows each as ?; give it a name that shows as it is: `tessarin-edit rename 2 "
       "NAME`"}}},
    {"a customer name with a C1 control",
     [](const auto& f) {
         // The bytes c2 9b are the UTF-8 form of U+009B, a control character beyond ASCII. The
         // literal is split because a hex escape takes in as many hex digits as follow, so
         // "\x9b1m" would read the 1 as part of the escape.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[2].name =
                         "Cy\xc2\x9b"
                         "1m";
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[3].name =
                         "Cy\xc2\x9b"
                         "1m";
                 })));
     },
     {{"cust.txt: the name of customer 3 (record 3) has control characters",
       "the screen shows each as ?; give it a name that shows as it is: `tessarin-edit rename 3 "
       "NAME`"}}},
    {"UTF-8 letters are no control",
     [](const auto& f) {
         // These are U+00A0 and U+00E9. The first shares its lead byte c2 with the C1 controls but
         // lies just past their range, which ends at U+009F, so judging by bytes instead of whole
         // characters would report it wrongly.
         f.write("cust.txt",
                 customers_file(customers_with([](auto& c) { c[2].name = "C\xc2\xa0\xc3\xa9"; })));
         f.write("bill1.txt",
                 bills_file(bills_with([](auto& b) { b[3].name = "C\xc2\xa0\xc3\xa9"; })));
     },
     {}},
    {"a bill's own name with a tab and another customer's name",
     [](const auto& f) {
         // One change gives two findings, as the tab makes the bill's name differ from the
         // customer's and is itself a control character. Both remedies use the customer's name,
         // which has no such character.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[0].name = "Ann\tLee"; })));
     },
     {{"bill1.txt: bill 1 (record 1) carries another name than customer 1",
       "give its bills the customer's name: `tessarin-edit rename 1 'Ann Lee'`"},
      {"bill1.txt: the name on bill 1 (record 1) has control characters",
       "the screen shows each as ?; give its bills the customer's name: `tessarin-edit rename 1 "
       "'Ann Lee'`"}}},
    {"a customer name without its zero byte",
     [](const auto& f) {
         // The 20 letters fill the name field and leave no room for a zero byte, which is why the
         // remedy speaks of the first 19 bytes shown.
         f.write(
             "cust.txt",
             customers_file(customers_with([](auto& c) { c[0].name = "ABCDEFGHIJKLMNOPQRST"; })));
         // Customer 1's bills get the same 20 letters, so they do not count as carrying another
         // name. Only the customer record is reported for the missing zero byte.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[0].name = "ABCDEFGHIJKLMNOPQRST";
                     b[2].name = "ABCDEFGHIJKLMNOPQRST";
                 })));
     },
     {{"cust.txt: the name of customer 1 (record 1) has no zero byte at its end",
       "the screen shows its first 19 bytes; give it a name that shows as it is: `tessarin-edit "
       "rename 1 NAME`"}}},
    {"a leftover bill deletion",
     [](const auto& f) { f.write("temp.txt", "half"); },
     {{"temp.txt: is left over from a change of bill1.txt that did not finish",
       removable("temp.txt", "it holds nothing bill1.txt lacks")}}},
    {"a leftover deletion of whole bills in order and a partial one",
     [](const auto& f) {
         // The leftover holds bills 1, 3 and 4, as a deletion of bill 2 would write them. They
         // appear in bill1.txt in the same order, so nothing would be lost with the file.
         const std::string kept = bill_record(1, 1, "Ann Lee", 5.5f, 120) +
                                  bill_record(3, 1, "Ann Lee", 5.5f, 99) +
                                  bill_record(4, 3, "Cy Dee", 1.0f, 10);
         // The last 20 bytes are only the start of a record. Such a partial tail does not count as
         // a record that bill1.txt lacks, so the remedy stays the one for a harmless leftover.
         f.write("temp.txt", kept + kept.substr(0, 20));
     },
     {{"temp.txt: is left over from a change of bill1.txt that did not finish",
       removable("temp.txt", "it holds nothing bill1.txt lacks")}}},
    {"a leftover bill file with a bill that bill1.txt lacks",
     [](const auto& f) {
         // The sound bills are all there, but bill 99 is nowhere in bill1.txt, and that is enough
         // to change both the finding and the reason given for removing the file.
         f.write("temp.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({99, 1, "Ann Lee", 5.5f, 1});
                 })));
     },
     {{"temp.txt: is left over from a change of bill1.txt cut short, and holds records "
       "bill1.txt lacks",
       removable("temp.txt", "nothing confirmed is in it")}}},
    {"a leftover bill file with a bill renamed",
     [](const auto& f) {
         // Bill 2 keeps its number but has another name, and still counts as a record bill1.txt
         // lacks. Records are therefore compared by more than their number.
         f.write("temp.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo Smyth"; })));
     },
     {{"temp.txt: is left over from a change of bill1.txt cut short, and holds records "
       "bill1.txt lacks",
       removable("temp.txt", "nothing confirmed is in it")}}},
    {"a leftover bill file with bill1.txt's bills in another order",
     [](const auto& f) {
         // The same four bills stand in the order 4, 2, 3, 1. Nothing is lacking, but a deletion
         // copies the bills it keeps in order, so this gets a wording of its own.
         f.write("temp.txt", bills_file(bills_with([](auto& b) { std::swap(b[0], b[3]); })));
     },
     {{"temp.txt: is left over from a change of bill1.txt that did not finish, and holds records "
       "of "
       "bill1.txt in another order than it does",
       removable("temp.txt", "nothing confirmed is in it")}}},
    {"a leftover customer file with a customer cust.txt lacks",
     [](const auto& f) {
         // After the insert the old customer 2 sits at index 2 and becomes number 7, so the
         // leftover reads 1, 2, 7, 3. The sound customers are still present in order, with one
         // unknown record between them; its place out of order brings no further finding.
         f.write("cust.txt.new", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin() + 1, {2, "Bo Smith", 2.25f});
                     c[2].number = 7;
                 })));
     },
     {{"cust.txt.new: is left over from a change of cust.txt cut short, and holds records "
       "cust.txt lacks",
       removable("cust.txt.new", "nothing confirmed is in it")}}},
    {"a leftover bill file beside no bill file",
     [](const auto& f) {
         // The copy has to be made before bill1.txt is removed. With no bill file to compare
         // against, the four bills all count as records it lacks.
         f.write("temp.txt", f.contents("bill1.txt"));
         f.remove("bill1.txt");
         f.write("bi.txt", "4");
     },
     {{"temp.txt: is left over from a change of bill1.txt cut short, and holds records "
       "bill1.txt lacks",
       removable("temp.txt", "nothing confirmed is in it")}}},
    {"a leftover customer correction",
     [](const auto& f) { f.write("cust.txt.new", "half"); },
     {{"cust.txt.new: is left over from a change of cust.txt that did not finish",
       removable("cust.txt.new", "it holds nothing cust.txt lacks")}}},
    {"a leftover customer counter",
     [](const auto& f) { f.write("cus.txt.new", "4"); },
     {{"cus.txt.new: is left over from a new customer number that did not finish",
       removable("cus.txt.new", "nothing confirmed is in it")}}},
    {"a leftover bill counter that is a link",
     [](const auto& f) { ASSERT_EQ(::symlink("bi.txt", f.file("bi.txt.new").c_str()), 0); },
     {{"bi.txt.new: is left over from a new bill number that did not finish",
       removable("bi.txt.new", "nothing confirmed is in it")},
      {"bi.txt.new: is not a plain file",
       "nothing to do beyond removing it: the program removes a link or the like there at its "
       "next change, and never follows it"}}},
    {"an unfinished rename marked",
     [](const auto& f) {
         // The customer record already has the new name while bill 2 has the old one, which is the
         // state of a rename stopped halfway. The mark agrees with the customer file and is
         // therefore believed.
         f.write("cust.txt",
                 customers_file(customers_with([](auto& c) { c[1].name = "Bo Smyth"; })));
         // The mark holds the name in double quotes, while the remedy quotes it afresh for the
         // shell, in single quotes. The half-done rename also shows as a bill with another name,
         // so there are two findings with the same command.
         f.write("edit.txt", "rename 2 \"Bo Smyth\"\n");
     },
     {{"edit.txt: marks a rename of customer 2 that did not finish: its bills may still carry "
       "the old name",
       finish_marked("tessarin-edit rename 2 'Bo Smyth'")},
      {"bill1.txt: bill 2 (record 2) carries another name than customer 2",
       "give its bills the customer's name: `tessarin-edit rename 2 'Bo Smyth'`"}}},
    {"an unfinished new price marked, which the bills alone do not show",
     [](const auto& f) {
         // The customer's price moves to 3.5 while bill 2 stays at 2.25. Since a bill may differ
         // in price from its customer, the mark is the only trace of the unfinished work.
         f.write("cust.txt", customers_file(customers_with([](auto& c) { c[1].price = 3.5f; })));
         f.write("edit.txt", "reprice 2 3.5\n");
     },
     {{"edit.txt: marks a new price of customer 2 that did not finish: its bills may still carry "
       "the old price",
       finish_marked("tessarin-edit reprice --bills 2 3.5")}}},
    {"a marked rename to a name that is no UTF-8, its bills done",
     [](const auto& f) {
         // The byte e9 alone is not valid UTF-8. It is not reported as a control character, so the
         // mark stays the only finding.
         f.write("cust.txt",
                 customers_file(customers_with([](auto& c) { c[2].name = "Caf\xe9"; })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[3].name = "Caf\xe9"; })));
         // The mark spells the byte as the four characters \xe9. The remedy gives it to printf in
         // octal, as 351, because 3*64 + 5*8 + 1 = 233 = 0xe9.
         f.write("edit.txt", "rename 3 \"Caf\\xe9\"\n");
     },
     {{"edit.txt: marks a rename of customer 3 that did not finish: its bills may still carry "
       "the old name",
       finish_marked("tessarin-edit rename 3 \"$(printf 'Caf\\351')\"")}}},
    {"a mark holding shell syntax",
     [](const auto& f) { f.write("edit.txt", "rename 3 X; id\n"); },
     {{"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("no correction runs while it stands")}}},
    {"a mark whose customer file does not show it",
     [](const auto& f) { f.write("edit.txt", "rename 2 \"Bo Smyth\"\n"); },
     {{"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("the customer file does not show what it names, so none of it was done")}}},
    {"a mark of a customer on two records",
     [](const auto& f) {
         // The mark below asks for price 1, which the first record of customer 3 has and this
         // second one, at 3.5, does not. The first match is not enough, so the mark is rejected
         // beside the two findings on the repeated number.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.push_back({3, "Cy Dee", 3.5f});
                 })));
         f.write("edit.txt", "reprice 3 1\n");
     },
     {{"cust.txt: record 4 carries customer number 3, not above the 3 before it", not_rising},
      {"cust.txt: customer number 3 is on 2 records",
       "the menu finds only the first of them; " + by_hand},
      {"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("the customer file does not show what it names, so none of it was done")}}},
    {"a mark past the size of any",
     [](const auto& f) { f.write("edit.txt", "reprice 1 5.5\n" + std::string(5000, ' ')); },
     {{"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("no correction runs while it stands")}}},
    {"a mark that is a link to a sound mark",
     [](const auto& f) {
         // The linked file would be a good mark by its contents, since customer 1 does cost 5.5.
         // It is refused for being a link, so the result shows that the link is not followed.
         f.write("elsewhere", "reprice 1 5.5\n");
         ASSERT_EQ(::symlink("elsewhere", f.file("edit.txt").c_str()), 0);
     },
     {{"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("it is not a plain file, and nothing reads it or follows it; no correction "
                  "runs while it stands")}}},
    {"a mark that is a FIFO",
     [](const auto& f) { ASSERT_EQ(::mkfifo(f.file("edit.txt").c_str(), 0600), 0); },
     {{"edit.txt: is not a mark Tessarin wrote",
       not_a_mark("it is not a plain file, and nothing reads it or follows it; no correction "
                  "runs while it stands")}}},
    {"a folder at the mark's name",
     [](const auto& f) { f.make_folder("edit.txt"); },
     {{"edit.txt: is a folder, where a correction of a customer keeps its mark",
       "no correction can run while it stands: ask who put it there, and move it out of the "
       "register's folder"}}},
    {"a folder at the name of a leftover",
     [](const auto& f) { f.make_folder("temp.txt"); },
     {{"temp.txt: is a folder, where a change of bill1.txt keeps a file for a moment",
       "no such change can run while it stands: ask who put it there, and move it out of the "
       "register's folder"}}},
    {"a customer file that is a folder",
     [](const auto& f) {
         // The plain file has to go before a folder can take its name. The bills and the counter
         // stay in place, yet no finding says that their customers are missing: a customer file
         // that cannot be read is not treated as an empty one.
         f.remove("cust.txt");
         f.make_folder("cust.txt");
     },
     {{"cust.txt: is not a plain file", not_plain}}},
    {"a bill file that is a link",
     [](const auto& f) {
         // The contents are moved to another name and linked back, so reading through the link
         // would find a sound register. The old file is removed first because symlink fails on a
         // name that exists.
         f.write("elsewhere", f.contents("bill1.txt"));
         f.remove("bill1.txt");
         ASSERT_EQ(::symlink("elsewhere", f.file("bill1.txt").c_str()), 0);
     },
     {{"bill1.txt: is not a plain file", not_plain}}},
    {"a counter that is a FIFO",
     [](const auto& f) {
         // Opening a FIFO to read normally blocks until something opens it to write, so a check
         // that opened the counter without looking at its kind could hang here.
         f.remove("bi.txt");
         ASSERT_EQ(::mkfifo(f.file("bi.txt").c_str(), 0600), 0);
     },
     {{"bi.txt: is not a plain file", not_plain}}},
    {"a bill file with a second name",
     [](const auto& f) {
         // The second name raises the link count of bill1.txt to 2 without changing its contents.
         // The remedy copies the file and moves the copy over the name, which gives that name a
         // file of its own.
         ASSERT_EQ(::link(f.file("bill1.txt").c_str(), f.file("snapshot").c_str()), 0);
     },
     {{"bill1.txt: has 2 names (hard links): an append reaches the other names too, but a "
       "deletion or a new number gives this name a new file and leaves them behind",
       "give it a file of its own: `flock . sh -c 'cp -p bill1.txt bill1.txt.own && mv "
       "bill1.txt.own bill1.txt'`"}}},
    {"a set-user-ID bill file",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("bill1.txt").c_str(), 06775), 0); },
     {{"bill1.txt: has mode 6775: set-user-ID, set-group-ID and execute bits, which a data file "
       "never has",
       program_bits_mend("bill1.txt", true)}}},
    {"a set-group-ID counter",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("cus.txt").c_str(), 02664), 0); },
     {{"cus.txt: has mode 2664: set-group-ID bit, which a data file never has",
       program_bits_mend("cus.txt")}}},
    {"a sticky customer file",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("cust.txt").c_str(), 01644), 0); },
     {{"cust.txt: has mode 1644: sticky bit, which a data file never has",
       program_bits_mend("cust.txt")}}},
    {"a counter its owner may run",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("bi.txt").c_str(), 0744), 0); },
     {{"bi.txt: has mode 0744: execute bit, which a data file never has",
       program_bits_mend("bi.txt")}}},
    {"a counter with two more names",
     [](const auto& f) {
         // Two extra links make 3 names, so the count in the message is the real link count and
         // not a fixed 2.
         ASSERT_EQ(::link(f.file("cus.txt").c_str(), f.file("a").c_str()), 0);
         ASSERT_EQ(::link(f.file("cus.txt").c_str(), f.file("b").c_str()), 0);
     },
     {{"cus.txt: has 3 names (hard links): an append reaches the other names too, but a "
       "deletion or a new number gives this name a new file and leaves them behind",
       "give it a file of its own: `flock . sh -c 'cp -p cus.txt cus.txt.own && mv cus.txt.own "
       "cus.txt'`"}}},
    {"a customer numbered below 1 without bills",
     [](const auto& f) {
         // Put at the front, -5 keeps the numbers rising, so only its being below 1 is reported.
         // With no bill for it the remedy is removal, and the -- keeps -5 from being read as an
         // option.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), {-5, "Neg", 1.0f});
                 })));
     },
     {{"cust.txt: record 1 carries customer number -5, a number the program never issues",
       "it has no bill, so it may go: `tessarin-edit remove -- -5`"}}},
    {"a customer numbered 0 with a bill",
     [](const auto& f) {
         // The 0 also goes first to keep the order. The bill added below is what turns the remedy
         // from a removal into asking by hand.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), {0, "Zed", 1.0f});
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({5, 0, "Zed", 1.0f, 2});
                 })));
         f.write("bi.txt", "5");
     },
     {{"cust.txt: record 1 carries customer number 0, a number the program never issues",
       "its bills carry that number too, and no command gives a customer another: " + by_hand}}},
    {"a customer numbered below 1 on two records",
     [](const auto& f) {
         // The count argument inserts two copies. As the second -5 is not above the first, equal
         // numbers also break the rising order, and each record gets its own finding about the
         // number, with on_several in place of a remove command.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), 2, {-5, "Neg", 1.0f});
                 })));
     },
     {{"cust.txt: record 2 carries customer number -5, not above the -5 before it", not_rising},
      {"cust.txt: customer number -5 is on 2 records",
       "the menu finds only the first of them; " + by_hand},
      {"cust.txt: record 1 carries customer number -5, a number the program never issues",
       on_several},
      {"cust.txt: record 2 carries customer number -5, a number the program never issues",
       on_several}}},
    {"a customer below 1 with no price and a control in its name",
     [](const auto& f) {
         // Three problems in one record show the order of the findings: number, then price, then
         // name. The command in the last has -- before -5 for the same reason as the removal.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), {-5, "Neg\x1b", std::numeric_limits<float>::quiet_NaN()});
                 })));
     },
     {{"cust.txt: record 1 carries customer number -5, a number the program never issues",
       "it has no bill, so it may go: `tessarin-edit remove -- -5`"},
      {"cust.txt: the price of customer -5 (record 1) is not a finite number (nan)", no_price},
      {"cust.txt: the name of customer -5 (record 1) has control characters",
       "the screen shows each as ?; give it a name that shows as it is: `tessarin-edit rename "
       "-- -5 NAME`"}}},
    {"customer 0 with an infinite price",
     [](const auto& f) {
         // Customer 0 is below 1 but has no minus sign, so the remove command needs no --. The
         // message prints the price as inf.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), {0, "Zed", std::numeric_limits<float>::infinity()});
                 })));
     },
     {{"cust.txt: record 1 carries customer number 0, a number the program never issues",
       "it has no bill, so it may go: `tessarin-edit remove 0`"},
      {"cust.txt: the price of customer 0 (record 1) is not a finite number (inf)", no_price}}},
    {"a bill numbered below 1",
     [](const auto& f) {
         // The bill is added at the end, where its low number is no question of order. The highest
         // bill number is still 4, so the counter remains sound.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({-7, 1, "Ann Lee", 5.5f, 3});
                 })));
     },
     {{"bill1.txt: bill -7 (record 5) carries a bill number the program never issues",
       "the display and a deletion still find it by that number; " + by_hand}}},
    {"a bill whose price is no number",
     [](const auto& f) {
         // The check covers negative infinity too, and the message keeps the sign. Only bill 2 is
         // altered; customer 2 still has 2.25 and is not reported.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b[1].price = -std::numeric_limits<float>::infinity();
                 })));
     },
     {{"bill1.txt: the price on bill 2 (record 2) is not a finite number (-inf)",
       "its total shows as no number; a bill keeps the price it was made with, and no command "
       "knows what it was: " +
           by_hand}}},
    {"a customer counter at the largest number",
     [](const auto& f) { f.write("cus.txt", "2147483647"); },
     {{"cus.txt: holds 2147483647, the largest number there is",
       "the register can issue no more customer numbers: start a new register for new "
       "customers"}}},
    {"a bill counter at the largest number",
     [](const auto& f) { f.write("bi.txt", "2147483647\n"); },
     {{"bi.txt: holds 2147483647, the largest number there is",
       "the register can issue no more bill numbers: start a new register for new bills"}}},
    {"the largest bill number, its counter missing",
     [](const auto& f) {
         // 2147483647 is the largest 32-bit signed integer, so no number can follow it. The
         // missing counter therefore gets the advice to start a new register and not a value to
         // write back.
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({2147483647, 1, "Ann Lee", 5.5f, 3});
                 })));
         f.remove("bi.txt");
     },
     {{"bi.txt: is missing, while bill1.txt has records",
       "the register can issue no more bill numbers: start a new register for new bills"}}},
    {"a counter behind the largest customer number",
     [](const auto& f) {
         // Here the counter is present but behind, so it still gets the at_least remedy, with the
         // largest number as the value. That differs from a counter that is missing or already at
         // the limit.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.push_back({2147483647, "Max", 1.0f});
                 })));
     },
     {{"cus.txt: holds 3, behind the highest customer number 2147483647 in cust.txt",
       "was an old copy put back? " + at_least("cus.txt", "removed customers", 2147483647)}}},
    {"a damaged counter beside customers numbered below 1 only",
     [](const auto& f) {
         // The only customer is below 1, so the highest number in the file is no use as a counter.
         // The advice stops at 0 and does not go down to -5.
         f.write("cust.txt", customers_file({{-5, "Neg", 1.0f}}));
         // The bills are emptied because customers 1 to 3 are gone and their bills would bring
         // findings of their own. The bill counter left at 4 is merely ahead, which is allowed.
         f.write("bill1.txt", "");
         f.write("cus.txt", "x");
     },
     {{"cust.txt: record 1 carries customer number -5, a number the program never issues",
       "it has no bill, so it may go: `tessarin-edit remove -- -5`"},
      {"cus.txt: is damaged: it holds \"x\", not a number as the program reads it",
       "the program goes by the highest number in cust.txt; " +
           at_least("cus.txt", "removed customers", 0)}}},
    {"a bill unlike its customer, whose number two records carry",
     [](const auto& f) {
         // Bill 2 takes the name of this second record, yet it is still reported: a bill is
         // compared with the first record that carries its number, here Bo Smith. No rename is
         // offered, since the number is on two records.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.push_back({2, "Bo Again", 1.0f});
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo Again"; })));
     },
     {{"cust.txt: record 4 carries customer number 2, not above the 3 before it", not_rising},
      {"cust.txt: customer number 2 is on 2 records",
       "the menu finds only the first of them; " + by_hand},
      {"bill1.txt: bill 2 (record 2) carries another name than customer 2", on_several}}},
    {"a customer name with a control, on a number two records carry",
     [](const auto& f) {
         // The control character is in the first record of customer 2, and the bill below copies
         // it so that the names agree. The finding would normally offer a rename, but the repeated
         // number puts on_several in its place.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c[1].name = "Bo\x1b";
                     c.push_back({2, "Bo", 1.0f});
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) { b[1].name = "Bo\x1b"; })));
     },
     {{"cust.txt: record 4 carries customer number 2, not above the 3 before it", not_rising},
      {"cust.txt: customer number 2 is on 2 records",
       "the menu finds only the first of them; " + by_hand},
      {"cust.txt: the name of customer 2 (record 2) has control characters",
       "the screen shows each as ?; " + on_several}}},
    {"a bill unlike its customer numbered below 1",
     [](const auto& f) {
         // Customer -5 has a bill this time, and the bill says Nag where the record says Neg. The
         // name can be mended with a rename, with -- before the number, but the number itself
         // cannot, since the bill carries it too.
         f.write("cust.txt", customers_file(customers_with([](auto& c) {
                     c.insert(c.begin(), {-5, "Neg", 1.0f});
                 })));
         f.write("bill1.txt", bills_file(bills_with([](auto& b) {
                     b.push_back({5, -5, "Nag", 1.0f, 1});
                 })));
         f.write("bi.txt", "5");
     },
     {{"bill1.txt: bill 5 (record 5) carries another name than customer -5",
       "give its bills the customer's name: `tessarin-edit rename -- -5 Neg`"},
      {"cust.txt: record 1 carries customer number -5, a number the program never issues",
       "its bills carry that number too, and no command gives a customer another: " + by_hand}}},
};

}  // namespace report_test
