// What the tests of tessarin-edit share: a register of three customers and
// their bills, and runs of tessarin-edit and tessarin-report check in it.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace edit_test {

// These prices are exact in single precision, so they can be compared for equality and print as
// 2.500000, 7.250000 and 0.500000.
inline const std::vector<support::customer_rec> three_customers = {
    {"Ann Lee", 1, 2.5f}, {"Jon Smth", 2, 7.25f}, {"Cy Dee", 3, 0.5f}};
// Customer 2 has bills 1, 3 and 4, customer 1 has bill 2 and customer 3 has none; the tests'
// counts of bills rest on this.
inline const std::vector<support::bill_rec> four_bills = {{1, 2, "Jon Smth", 7.25f, 120},
                                                          {2, 1, "Ann Lee", 2.5f, 100},
                                                          {3, 2, "Jon Smth", 7.25f, 80},
                                                          {4, 2, "Jon Smth", 7.25f, 5}};

// The register above, with its counters.
inline void make_register(const support::scratch_folder& f) {
    f.write("cust.txt", support::encode_all(three_customers));
    f.write("bill1.txt", support::encode_all(four_bills));
    // The counters hold the highest customer and bill number above, as text with no newline.
    f.write("cus.txt", "3");
    f.write("bi.txt", "4");
}

// Kept apart from run_edit so that a test can add a size limit, another user or a lost output
// before the run.
inline support::launch_options edit_options(const std::vector<std::string>& args,
                                            const std::string& folder) {
    support::launch_options options;
    options.argv = {TESSARIN_EDIT};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.folder = folder;
    options.whole_input = "";
    return options;
}

inline support::run_result run_edit(const std::vector<std::string>& args,
                                    const std::string& folder) {
    return support::run(edit_options(args, folder), "", support::hang_limit);
}

// The register is the working folder here, so findings begin with the bare file name, as in
// "cust.txt: ".
inline support::run_result run_check(const std::string& folder) {
    support::launch_options options;
    options.argv = {TESSARIN_REPORT, "check"};
    options.folder = folder;
    options.whole_input = "";
    return support::run(options, "", support::hang_limit);
}

}  // namespace edit_test
