/*
 * Writes findings as lines of text or as table rows, and in text limits how many of one kind are
 * shown for one file. Whether table_ holds a writer decides between the two. A finding is first
 * counted by note, which says whether write should put it out, and end_of later tells how many
 * were held back. Tallies are kept for text only, so with a table end_of finds nothing to do. Call
 * begin before the first finding and finish after the last.
 */
#include "report/check/findings.hpp"

#include <array>
#include <cinttypes>
#include <utility>

namespace report {
namespace {

constexpr std::array<column, 3> finding_columns = {{
    {"file", 0, align::left},
    {"problem", 0, align::left},
    {"remedy", 0, align::left},
}};

struct kind_names {
    const char* one;
    const char* several;
};

// The findings of a kind, as the line that counts those not shown names them.
kind_names names_of(finding_kind kind) {
    switch (kind) {
        case finding_kind::partial_record:
            return {"partial record", "partial records"};
        case finding_kind::not_plain:
            return {"file that is not plain", "files that are not plain"};
        case finding_kind::more_names:
            return {"file of more than one name", "files of more than one name"};
        case finding_kind::group_access:
            return {"file the group may not use", "files the group may not use"};
        case finding_kind::program_bits:
            return {"file with set-ID, sticky or execute bits",
                    "files with set-ID, sticky or execute bits"};
        case finding_kind::number_order:
            return {"record whose number does not rise", "records whose number does not rise"};
        case finding_kind::repeated_number:
            return {"number on several records", "numbers on several records"};
        case finding_kind::number_not_issued:
            return {"number the program never issues", "numbers the program never issues"};
        case finding_kind::price_not_finite:
            return {"price that is not finite", "prices that are not finite"};
        case finding_kind::counter:
            return {"counter finding", "counter findings"};
        case finding_kind::no_customer:
            return {"bill for a customer in no record", "bills for a customer in no record"};
        case finding_kind::other_name:
            return {"bill with another name than its customer's",
                    "bills with another name than their customer's"};
        case finding_kind::name_controls:
            return {"name with control characters", "names with control characters"};
        case finding_kind::name_without_zero:
            return {"name without its zero byte", "names without their zero byte"};
        case finding_kind::leftover:
            return {"leftover file", "leftover files"};
        case finding_kind::edit_mark:
            return {"mark of a correction", "marks of corrections"};
    }
    // Reached only by a value that is none of the enumerators, since each case above returns.
    return {"finding", "findings"};
}

}  // namespace

findings::findings(format f, output_stream& out, advice words)
    : out_(out), words_(std::move(words)) {
    if (f != format::txt) table_.emplace(f, finding_columns, out);
}

void findings::begin() {
    if (table_) table_->begin();
}

// The reference points into tallies_ and holds only until an entry is added or erased, so note
// uses it at once. The search is linear; end_of keeps it short by dropping a file's tallies once
// that file is done.
std::uint64_t& findings::found_of(std::string_view file, finding_kind kind) {
    for (tally& t : tallies_) {
        if (t.kind == kind && t.file == file) return t.found;
    }
    tallies_.push_back({std::string(file), kind, 0});
    return tallies_.back().found;
}

void findings::write_line(std::string_view file, std::string_view problem,
                          std::string_view remedy) {
    line_.assign(file);
    line_ += ": ";
    line_ += problem;
    line_ += "; ";
    line_ += remedy;
    line_ += '\n';
    out_.write(line_);
}

bool findings::note(std::string_view file, finding_kind kind) {
    ++count_;
    // With a table the test stops at table_, so no tally is made and each finding is written. In
    // text the 20th of a kind in a file still gives true and the 21st gives false, though count_
    // has risen for both.
    return table_ || ++found_of(file, kind) <= shown_of_a_kind;
}

void findings::write(std::string_view file, std::string_view problem, std::string_view remedy) {
    if (!table_) {
        write_line(file, problem, remedy);
        return;
    }
    table_->text(file);
    table_->text(problem);
    table_->text(remedy);
    table_->end_row();
}

void findings::end_of(std::string_view file) {
    for (auto t = tallies_.begin(); t != tallies_.end();) {
        if (t->file != file) {
            ++t;
            continue;
        }
        if (t->found > shown_of_a_kind) {
            // With 21 found, more is 1 and the singular is used; with 23 it is 3 and the plural is
            // used.
            const std::uint64_t more = t->found - shown_of_a_kind;
            const kind_names names = names_of(t->kind);
            write_line(
                file,
                finding_text("%" PRIu64 " more %s", more, more == 1 ? names.one : names.several),
                "`" + words_.report + " check -O csv` lists them all");
        }
        // erase hands back the element that follows, so t must not be advanced here as well.
        t = tallies_.erase(t);
    }
}

// Closes the files that end_of was not called for. The name is copied because end_of erases the
// tally that owns it and goes on comparing with it. Each round drops at least the front tally, so
// the loop ends.
void findings::finish() {
    while (!tallies_.empty()) end_of(std::string(tallies_.front().file));
    if (table_) table_->finish();
}

}  // namespace report
