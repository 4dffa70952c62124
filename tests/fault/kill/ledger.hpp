// What the kill test knows about the data folder across all its runs: every
// record the program confirmed, every record found on disk, every number
// out, and every action tried. After each run it reads what the program
// said and what the files hold, and lists every broken promise.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kill/batch.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace kill_test {

// What one action of a run said, cut out of the run's output.
struct said {
    const action* act = nullptr;
    std::string text;
};

class ledger {
public:
    known_numbers known() const;

    // Reads the answers of one run, then the folder's files as the run left
    // them. clean_end: the run ended by itself rather than by the kill.
    void after_run(const std::vector<action>& batch, const std::vector<said>& sayings,
                   const support::folder_snapshot& files, bool clean_end);

    // Broken promises found so far, each with the run it was found after.
    const std::vector<std::string>& problems() const { return problems_; }
    void set_run(const std::string& name) { run_ = name; }

    int confirmed_customers() const { return static_cast<int>(confirmed_customers_.size()); }
    int confirmed_bills() const { return static_cast<int>(confirmed_bills_.size()); }
    int confirmed_deletions() const { return static_cast<int>(deleted_.size()); }

private:
    void problem(const std::string& what);
    void read_answers(const std::vector<said>& sayings);
    void read_customers(const std::optional<std::string>& bytes);
    void read_bills(const std::optional<std::string>& bytes, const std::set<std::int32_t>& deleting);
    void read_counter(const std::string& name, const std::optional<std::string>& bytes,
                      std::optional<std::int32_t>& last, std::int32_t highest);

    std::string run_;
    std::vector<std::string> problems_;

    // Registrations and bills tried, to recognise records stored without a
    // confirmation (the kill came between the store and the text).
    std::map<std::string, float> tried_customers_;
    std::set<std::pair<std::int32_t, std::int32_t>> tried_bills_;  // customer, units

    std::map<std::int32_t, support::customer_rec> customers_;  // known to be on disk
    std::set<std::int32_t> confirmed_customers_;
    std::map<std::int32_t, support::bill_rec> bills_;  // known to be on disk
    std::set<std::int32_t> confirmed_bills_;
    std::set<std::int32_t> deleted_;      // confirmed deleted: must never come back
    std::set<std::int32_t> gone_bills_;   // deleted, confirmed or not
    std::int32_t top_customer_ = 0;       // highest customer number ever out
    std::int32_t top_bill_ = 0;

    std::optional<std::int32_t> customer_counter_;
    std::optional<std::int32_t> bill_counter_;
    bool bill_file_seen_ = false;
};

}  // namespace kill_test
