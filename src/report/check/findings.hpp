// What check found, written as it is found: one line each as "FILE: what is
// wrong; what to do" (txt), or rows of file, problem and remedy (csv,
// json). A txt report is for a person: of one kind of finding in one file
// it shows the first few, then one line with how many more there are; csv
// and json give every one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"

namespace report {

enum class finding_kind : unsigned char {
    partial_record,
    not_plain,
    more_names,
    group_access,
    program_bits,
    number_order,
    repeated_number,
    number_not_issued,
    price_not_finite,
    counter,
    no_customer,
    other_name,
    name_controls,
    name_without_zero,
    leftover,
    edit_mark,
};

// The commands a remedy names, each as a shell takes it: the register's
// folder ("." for the current one) and the two programs with -C FOLDER when
// the report was given one.
struct advice {
    std::string folder = ".";
    std::string report = "tessarin-report";
    std::string edit = "tessarin-edit";
};

class findings {
  public:
    // Findings of one kind in one file that a txt report shows.
    static constexpr std::uint64_t shown_of_a_kind = 20;

    findings(format f, output_stream& out, advice words);

    const advice& words() const { return words_; }

    void begin();
    void add(std::string_view file, finding_kind kind, std::string_view problem,
             std::string_view remedy) {
        if (note(file, kind)) write(file, problem, remedy);
    }
    // The two halves of add, for findings that may come by the million: a
    // finding counted by note is written only when note says so, so that
    // the texts of those a txt report leaves out are never made.
    bool note(std::string_view file, finding_kind kind);
    void write(std::string_view file, std::string_view problem, std::string_view remedy);
    // After the last finding of file: in txt, how many more of each kind
    // there were than it showed.
    void end_of(std::string_view file);
    void finish();
    std::uint64_t count() const { return count_; }

  private:
    struct tally {
        std::string file;
        finding_kind kind;
        std::uint64_t found;
    };

    std::uint64_t& found_of(std::string_view file, finding_kind kind);
    void write_line(std::string_view file, std::string_view problem, std::string_view remedy);

    output_stream& out_;
    advice words_;
    std::optional<table_writer> table_;
    std::vector<tally> tallies_;  // txt: of each kind in each file so far
    std::string line_;
    std::uint64_t count_ = 0;
};

// A little printf for the texts of findings.
template <class... Args>
std::string finding_text(const char* format, Args... args) {
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return {buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0};
}

}  // namespace report
