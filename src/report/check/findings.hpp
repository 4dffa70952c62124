// What check found, one line each as "FILE: what" (txt), or rows of file and
// problem (csv, json), written as they are found.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"

namespace report {

class findings {
  public:
    findings(format f, output_stream& out);

    void begin();
    void add(std::string_view file, std::string_view problem);
    void finish();
    std::size_t count() const { return count_; }

  private:
    format format_;
    output_stream& out_;
    std::optional<table_writer> table_;
    std::string line_;
    std::size_t count_ = 0;
};

// A little printf for the texts of findings.
template <class... Args>
std::string finding_text(const char* format, Args... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return {buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0};
}

}  // namespace report
