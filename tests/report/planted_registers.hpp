// Damaged registers for check: a sound register, and each problem planted
// alone in one, with the findings check gives for it, in order. The check
// tests compare what it says; the remedy tests run what it advises.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "report_runs.hpp"
#include "support/scratch_folder.hpp"

namespace report_test {

extern const std::vector<customer> sound_customers;
extern const std::vector<bill> sound_bills;

void write_sound(const support::scratch_folder& f);

std::vector<customer> customers_with(const std::function<void(std::vector<customer>&)>& change);
std::vector<bill> bills_with(const std::function<void(std::vector<bill>&)>& change);

// One finding: "FILE: what is wrong" as txt starts its line, and what to do.
struct finding {
    std::string line;
    std::string remedy;
};

struct planted_problem {
    const char* what;
    std::function<void(const support::scratch_folder&)> plant;  // on a sound register
    std::vector<finding> findings;                              // what check says, in order
};

// The case's own words, in test names and messages.
void PrintTo(const planted_problem& c, std::ostream* os);

// Remedies as check words them.
extern const std::string cut_off;
extern const std::string by_hand;
extern const std::string not_rising;
extern const std::string nobodys_bill;
extern const std::string damaged_customers;
extern const std::string damaged_bills;
extern const std::string not_plain;
extern const std::string on_several;
extern const std::string no_price;
std::string removable(const std::string& file, const std::string& why);
// The remedy of a bill whose customer, issued, is in no record.
std::string restorable(int customer);
// A counter's remedy: at least the highest number of its records, or the
// backup's counter, as gone is the name of the numbers no record shows.
std::string at_least(const std::string& counter, const std::string& gone, int least);
// For the mark of a correction that got as far as the customer file, and
// for what is no mark.
std::string finish_marked(const std::string& command);
std::string not_a_mark(const std::string& why);

// The findings as a txt report writes them.
std::string txt_lines(const std::vector<finding>& findings);

extern const std::vector<planted_problem> planted_problems;

}  // namespace report_test
