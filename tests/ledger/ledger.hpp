// What a test knows about a data folder across all the sessions it ran
// there: every record the program confirmed, every record found on disk,
// every number out, and every action tried. Sessions run in rounds: one
// session alone, or several at once in the same folder. After each round
// the ledger reads what every session said and what the files hold, and
// lists every broken promise.
//
// Within a round the order of two sessions' changes is not known, only
// that a deletion the program confirmed came after the bill was stored. So
// every bill and registration of the round is booked before any of its
// deletions, and an answer that depends on another session's change (a
// bill not found because another session may have deleted it) is taken as
// either outcome.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ledger/batch.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace session_ledger {

// What one action of a session said, cut out of the session's output.
struct said {
    const action* act = nullptr;
    std::string text;
};

// What a session whose answers were all typed ahead did, told from its
// output: every prompt it showed (the login's, the menu, each question)
// took the next line typed, so the prompts say which line went where, also
// where a dialogue ended early. Each action's text runs from the menu that
// asked for it to the end of the next menu.
struct typed_session {
    std::vector<action> actions;
    std::vector<std::string> texts;
    int other_choices = 0;  // menu answers that were no action (exit, or not a choice)

    // For the ledger: each text with its action.
    std::vector<said> sayings() const;
};
typed_session read_typed_session(const std::string& output, const std::string& keys);

// One session of a round: what it said, action by action, and whether it
// ended by itself (rather than by a kill).
struct session_record {
    std::vector<said> sayings;
    bool clean_end = false;
};

// The ways a promise can be broken, for the figures of a run.
enum class fault {
    lost,             // a confirmed record is not on disk, or not found
    issued_twice,     // a number confirmed twice
    stored_twice,     // two records with one number on disk
    deletion_undone,  // a bill confirmed deleted is back
    deleted_twice,    // a deletion of one bill confirmed twice
    error_text,       // an error text where none was due
    counter_behind,   // a counter below a number out, or gone back
    other,            // a torn or changed record, a record nobody made
};

struct problem {
    fault kind;
    std::string text;  // with the name of the round it was found after
};

class ledger {
  public:
    known_numbers known() const;

    // Reads what every session of a round said, then the folder's files as
    // the round left them.
    void after_round(const std::vector<session_record>& sessions,
                     const support::folder_snapshot& files);
    // A round of one session.
    void after_run(const std::vector<said>& sayings, const support::folder_snapshot& files,
                   bool clean_end) {
        after_round({{sayings, clean_end}}, files);
    }

    // Broken promises found so far, each with the round it was found after.
    const std::vector<problem>& problems() const { return problems_; }
    std::size_t count(fault kind) const;
    void set_round(const std::string& name) { round_ = name; }

    int confirmed_customers() const { return static_cast<int>(confirmed_customers_.size()); }
    int confirmed_bills() const { return static_cast<int>(confirmed_bills_.size()); }
    int confirmed_deletions() const { return static_cast<int>(deleted_.size()); }

  private:
    // The state a round started from: its sessions' actions chose their
    // numbers from it, and their answers can be judged against it.
    struct round_start {
        std::map<std::int32_t, support::bill_rec> bills;
        std::int32_t top_customer = 0;
        std::int32_t top_bill = 0;
        std::set<std::int32_t> deletions_tried;      // by any session of the round
        std::set<std::int32_t> deletions_confirmed;  // by any session of the round
        std::set<std::int32_t> deletions_unsettled;  // cut off by a kill before their text
        bool every_session_clean = true;
    };

    void report(fault kind, const std::string& what);
    void read_stores(const std::vector<said>& sayings, const round_start& start,
                     std::set<std::int32_t>& round_customers, std::set<std::int32_t>& round_bills);
    void read_displays(const std::vector<said>& sayings, const round_start& start);
    void read_deletions(const std::vector<said>& sayings, const round_start& start,
                        const std::set<std::int32_t>& round_bills);
    void read_customers(const std::optional<std::string>& bytes);
    void read_bills(const std::optional<std::string>& bytes,
                    const std::set<std::int32_t>& unsettled);
    void read_counter(const std::string& name, const std::optional<std::string>& bytes,
                      std::optional<std::int32_t>& last, std::int32_t highest);

    std::string round_;
    std::vector<problem> problems_;

    // Registrations and bills tried, to recognise records stored without a
    // confirmation (a kill came between the store and the text).
    std::map<std::string, float> tried_customers_;
    std::set<std::pair<std::int32_t, std::int32_t>> tried_bills_;  // customer, units

    std::map<std::int32_t, support::customer_rec> customers_;  // known to be on disk
    std::set<std::int32_t> confirmed_customers_;
    std::map<std::int32_t, support::bill_rec> bills_;  // known to be on disk
    std::set<std::int32_t> confirmed_bills_;
    std::set<std::int32_t> deleted_;     // confirmed deleted: must never come back
    std::set<std::int32_t> gone_bills_;  // deleted, confirmed or not
    std::int32_t top_customer_ = 0;      // highest customer number ever out
    std::int32_t top_bill_ = 0;

    std::optional<std::int32_t> customer_counter_;
    std::optional<std::int32_t> bill_counter_;
    bool bill_file_seen_ = false;
};

}  // namespace session_ledger
